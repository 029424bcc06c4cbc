// Fuzz target: the variant B detection on arbitrary bytes as a file. Detection only: it never
// writes, so the input file is the only thing touched.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engines/variant_b/variant_b_engine.h"

namespace {

const std::string& InputPath() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/qc_fuzz_b_XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) std::abort();
    close(fd);
    return pattern;
  }();
  return path;
}

struct RemoveAtExit {
  ~RemoveAtExit() { std::remove(InputPath().c_str()); }
} g_removeAtExit;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(InputPath().c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  if (std::fclose(f) != 0) std::abort();
  CVariantBEngine engine(InputPath().c_str());
  const uint32_t result = engine.Detect();
  if (engine.m_file != INVALID_HANDLE_VALUE) std::abort();  // Detect always closes
  if (result == VARIANT_B_FOUND &&
      (engine.m_bodyAreaLength < CVariantBEngine::kBodyLength + 5 ||
       engine.m_bodyAreaLength > CVariantBEngine::kGreatestBodyArea))
    std::abort();
  return 0;
}
