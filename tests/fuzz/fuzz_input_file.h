// The scratch file every fuzz target writes its input to: made once per process with
// mkstemp in $TMPDIR (or /tmp), so that no other file can stand under its name, and removed
// when the process ends.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzzing {

inline const std::string& InputPath() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/qc_fuzz_XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) std::abort();
    close(fd);
    return pattern;
  }();
  return path;
}

inline struct RemoveInputAtExit {
  ~RemoveInputAtExit() { std::remove(InputPath().c_str()); }
} g_removeInputAtExit;

// Writes the input as the whole content of the scratch file; returns its path.
inline const std::string& WriteInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(InputPath().c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  if (std::fclose(f) != 0) std::abort();
  return InputPath();
}

// The scratch file's content as the engine left it.
inline std::vector<uint8_t> ReadInputBack() {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(InputPath().c_str(), "rb");
  if (f == nullptr) std::abort();
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

}  // namespace fuzzing
