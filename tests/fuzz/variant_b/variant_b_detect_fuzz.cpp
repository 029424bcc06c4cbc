// Fuzz target: the variant B detection on arbitrary bytes as a file. Detection only: it never
// writes, so the input file is the only thing touched.
#include <cstdint>
#include <cstdlib>

#include "engines/variant_b/variant_b_engine.h"
#include "tests/fuzz/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CVariantBEngine engine(fuzzing::WriteInput(data, size).c_str());
  const uint32_t result = engine.Detect();
  if (engine.m_file != INVALID_HANDLE_VALUE) std::abort();  // Detect always closes
  if (result == VARIANT_B_FOUND && (engine.m_bodyAreaLength < CVariantBEngine::kBodyLength + 5 ||
                                    engine.m_bodyAreaLength > CVariantBEngine::kGreatestBodyArea))
    std::abort();
  return 0;
}
