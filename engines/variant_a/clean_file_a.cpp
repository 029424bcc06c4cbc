// The file driver of the variant A engine: detect, repair in place, and check again until
// no body is left.
#include <cstdio>

#include "engines/variant_a/variant_a_engine.h"
#include "platform/engine_file.h"

namespace {

// A file whose repair succeeds while detection keeps finding a body (a body that its own
// zero fill does not reach, say) would otherwise be repaired for ever. Real files carry a
// handful of nested infections at most.
constexpr int kMaxRepairPasses = 16;

class Stream {
 public:
  Stream(CEngineFile& file, bool forWriting) : m_file(file.OpenStream(forWriting)) {
    // Detection reads its 32 KB body areas mostly straight into its own buffer; this one
    // serves the headers and the 4-byte cells. Each seek to a cell or an area costs a refill
    // of it, so a small one copies less.
    if (m_file != nullptr && !forWriting) {
      std::setvbuf(m_file, m_readBuffer, _IOFBF, sizeof m_readBuffer);
    }
  }
  ~Stream() {
    if (m_file != nullptr) std::fclose(m_file);
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  FILE* get() const { return m_file; }
  // Closes now, so that what was written reaches the file; false when that failed.
  bool Close() {
    FILE* f = m_file;
    m_file = nullptr;
    return f == nullptr || std::fclose(f) == 0;
  }

 private:
  FILE* m_file;
  char m_readBuffer[1024];  // outlives the stream: fclose runs before members go
};

}  // namespace

ScanVerdict CleanFileA(const char* path) { return CleanFileAWith(g_variantAEngine, path); }

ScanVerdict CleanFileA(CEngineFile& file) { return CleanFileAWith(g_variantAEngine, file); }

bool DetectFileAWith(CVariantAEngine& engine, const char* path, bool* found) {
  CPathEngineFile file(path);
  return DetectFileAWith(engine, file, found);
}

bool DetectFileAWith(CVariantAEngine& engine, CEngineFile& file, bool* found) {
  Stream reader(file, false);
  if (reader.get() == nullptr) return false;
  *found = engine.Detect(reader.get());
  return true;
}

ScanVerdict CleanFileAWith(CVariantAEngine& engine, const char* path) {
  CPathEngineFile file(path);
  return CleanFileAWith(engine, file);
}

ScanVerdict CleanFileAWith(CVariantAEngine& engine, CEngineFile& file) {
  bool repaired = false;
  for (int pass = 0; pass <= kMaxRepairPasses; ++pass) {
    bool found;
    {
      Stream reader(file, false);
      if (reader.get() == nullptr) return VERDICT_UNREADABLE;
      found = engine.Detect(reader.get());
    }
    if (!found) return repaired ? VERDICT_CLEANED : VERDICT_NOT_INFECTED;
    if (pass == kMaxRepairPasses) break;  // still infected after every pass we allow

    file.ClearReadOnlyAndHidden();
    Stream writer(file, true);
    if (writer.get() == nullptr) return VERDICT_LOCKED;
    if (!engine.Repair(writer.get())) return VERDICT_CLEAN_FAILED;
    // A failed close may have lost buffered repair writes: that is no repair.
    if (!writer.Close()) return VERDICT_CLEAN_FAILED;
    repaired = true;
  }
  return VERDICT_CLEAN_FAILED;
}
