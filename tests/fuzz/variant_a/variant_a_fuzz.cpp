// Fuzz target: CleanFileA on arbitrary bytes. The input is written to a scratch file; the
// run must not crash or touch memory outside a buffer (the sanitizers watch), must keep the
// file's length, and must leave a file it calls clean exactly as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "engines/variant_a/variant_a_engine.h"

namespace {

const std::string& ScratchPath() {
  static const std::string path = "/tmp/qc_fuzz_a_" + std::to_string(getpid()) + ".bin";
  return path;
}

std::vector<uint8_t> ReadBack(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) std::abort();
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = ScratchPath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  const ScanVerdict verdict = CleanFileA(path.c_str());
  const std::vector<uint8_t> after = ReadBack(path);
  if (after.size() != size) std::abort();  // a repair must never grow or cut the file
  if (verdict == VERDICT_NOT_INFECTED &&
      (size != 0 && !std::equal(after.begin(), after.end(), data))) {
    std::abort();  // a file found clean was changed
  }
  std::remove(path.c_str());
  return 0;
}
