// Fuzz target: the whole variant B driver (detect and repair in place) on arbitrary bytes as a
// file, checked for what matters to the file's owner: the length never changes, a file found
// clean never changes, a repair touches only the entry window and the body area, and after a
// reported repair the body area is zero.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engines/variant_b/variant_b_engine.h"
#include "tests/fuzz/fuzz_input_file.h"

namespace {

bool Inside(uint64_t i, uint64_t start, uint64_t end) { return i >= start && i < end; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CVariantBEngine engine(fuzzing::WriteInput(data, size).c_str());
  const ScanVerdict verdict = CleanFileBWith(&engine);
  const std::vector<uint8_t> after = fuzzing::ReadInputBack();
  if (after.size() != size) std::abort();  // never grown, never cut

  const bool repairTried = verdict == VERDICT_CLEANED || verdict == VERDICT_CLEAN_FAILED;
  if (!repairTried) {
    for (size_t i = 0; i < size; ++i) {
      if (after[i] != data[i]) std::abort();  // a file not repaired is not changed
    }
    return 0;
  }
  // What a repair may write: the entry window, and the body area from the last section's
  // first byte on, up to the end of the file.
  const uint64_t entryStart = engine.m_entryOffset;
  const uint64_t entryEnd = entryStart + CVariantBEngine::kEntryWindowSize;
  uint64_t bodyStart = engine.m_bodyAreaOffset;
  if (engine.m_lastSection != nullptr && bodyStart < engine.m_lastSection->PointerToRawData) {
    bodyStart = engine.m_lastSection->PointerToRawData;
  }
  uint64_t bodyEnd = static_cast<uint64_t>(engine.m_bodyAreaOffset) + engine.m_bodyAreaLength;
  if (bodyEnd > size) bodyEnd = size;
  for (size_t i = 0; i < size; ++i) {
    if (after[i] != data[i] && !Inside(i, entryStart, entryEnd) && !Inside(i, bodyStart, bodyEnd)) {
      std::abort();  // a byte outside the two areas changed
    }
  }
  if (verdict == VERDICT_CLEANED) {
    for (uint64_t i = bodyStart; i < bodyEnd; ++i) {
      if (after[i] != 0 && !Inside(i, entryStart, entryEnd)) std::abort();  // body left behind
    }
  }
  return 0;
}
