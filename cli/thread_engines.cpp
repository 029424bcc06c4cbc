#include "cli/thread_engines.h"

#include <cstdio>
#include <memory>
#include <new>

#include "engines/variant_a/variant_a_engine.h"
#include "engines/variant_b/variant_b_engine.h"
#include "platform/win32_api.h"

namespace {

// As in the variant A driver: a file whose repair succeeds while detection keeps finding a
// body is given up after this many passes.
constexpr int kMaxRepairPasses = 16;

// This thread's variant A engine, made at its first use; null when it could not be made.
CVariantAEngine* ThisThreadsVariantA() {
  thread_local std::unique_ptr<CVariantAEngine> engine(new (std::nothrow) CVariantAEngine());
  return engine.get();
}

class Stream {
 public:
  Stream(const char* path, const char* mode) : m_file(std::fopen(path, mode)) {}
  ~Stream() {
    if (m_file != nullptr) std::fclose(m_file);
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  FILE* get() const { return m_file; }
  bool Close() {
    FILE* f = m_file;
    m_file = nullptr;
    return f == nullptr || std::fclose(f) == 0;
  }

 private:
  FILE* m_file;
};

void ClearReadOnlyAndHidden(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  SetFileAttributesA(path, attributes & ~(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
}

// The variant A file driver's steps on this thread's engine: detect, repair in place, and
// check again until no body is left.
ScanVerdict CleanFileAOnThisThread(const char* path) {
  CVariantAEngine* engine = ThisThreadsVariantA();
  if (engine == nullptr) return VERDICT_UNREADABLE;  // the file was not checked
  bool repaired = false;
  for (int pass = 0; pass <= kMaxRepairPasses; ++pass) {
    bool found;
    {
      Stream reader(path, "rb");
      if (reader.get() == nullptr) return VERDICT_UNREADABLE;
      found = engine->Detect(reader.get());
    }
    if (!found) return repaired ? VERDICT_CLEANED : VERDICT_NOT_INFECTED;
    if (pass == kMaxRepairPasses) break;

    ClearReadOnlyAndHidden(path);
    Stream writer(path, "r+b");
    if (writer.get() == nullptr) return VERDICT_LOCKED;
    if (!engine->Repair(writer.get())) return VERDICT_CLEAN_FAILED;
    // A failed close may have lost buffered repair writes: that is no repair.
    if (!writer.Close()) return VERDICT_CLEAN_FAILED;
    repaired = true;
  }
  return VERDICT_CLEAN_FAILED;
}

ScanVerdict DetectFileA(const char* path) {
  CVariantAEngine* engine = ThisThreadsVariantA();
  if (engine == nullptr) return VERDICT_UNREADABLE;
  Stream reader(path, "rb");
  if (reader.get() == nullptr) return VERDICT_UNREADABLE;
  return engine->Detect(reader.get()) ? VERDICT_CLEAN_FAILED : VERDICT_NOT_INFECTED;
}

ScanVerdict DetectFileB(const char* path) {
  std::unique_ptr<CVariantBEngine> engine(new (std::nothrow) CVariantBEngine(path));
  if (engine == nullptr) return VERDICT_UNREADABLE;
  const uint32_t detected = engine->Detect();
  if (detected == ERR_OPEN_FAILED) return VERDICT_UNREADABLE;
  return detected == VARIANT_B_FOUND ? VERDICT_CLEAN_FAILED : VERDICT_NOT_INFECTED;
}

}  // namespace

ScanEngines RepairingEngines() { return {CleanFileAOnThisThread, CleanFileB}; }

ScanEngines DetectingEngines() { return {DetectFileA, DetectFileB}; }
