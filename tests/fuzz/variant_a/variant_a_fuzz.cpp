// Fuzz target: CleanFileA on arbitrary bytes. The input is written to a scratch file; the
// run must not crash or touch memory outside a buffer (the sanitizers watch), must keep the
// file's length, and must leave a file it calls clean exactly as it was.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engines/variant_a/variant_a_engine.h"
#include "tests/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = fuzzing::WriteInput(data, size);

  const ScanVerdict verdict = CleanFileA(path.c_str());
  const std::vector<uint8_t> after = fuzzing::ReadInputBack();
  if (after.size() != size) std::abort();  // a repair must never grow or cut the file
  if (verdict == VERDICT_NOT_INFECTED &&
      (size != 0 && !std::equal(after.begin(), after.end(), data))) {
    std::abort();  // a file found clean was changed
  }
  return 0;
}
