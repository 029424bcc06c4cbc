// Fuzz target: the whole variant B driver (detect and repair in place) on arbitrary bytes as a
// file, checked for what matters to the file's owner: the length never changes, a file found
// clean never changes, a repair touches only the entry window and the body area, and after a
// reported repair the body area is zero.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engines/variant_b/variant_b_engine.h"

namespace {

const std::string& InputPath() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/qc_fuzz_bd_XXXXXX";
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

std::vector<uint8_t> ReadBack(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) std::abort();
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

bool Inside(uint64_t i, uint64_t start, uint64_t end) { return i >= start && i < end; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(InputPath().c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size != 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  if (std::fclose(f) != 0) std::abort();

  CVariantBEngine engine(InputPath().c_str());
  const ScanVerdict verdict = CleanFileBWith(&engine);
  const std::vector<uint8_t> after = ReadBack(InputPath());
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
