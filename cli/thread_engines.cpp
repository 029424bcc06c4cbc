#include "cli/thread_engines.h"

#include <memory>
#include <new>

#include "engines/variant_a/variant_a_engine.h"
#include "engines/variant_b/variant_b_engine.h"

namespace {

// This thread's variant A engine, made at its first use; null when it could not be made.
CVariantAEngine* ThisThreadsVariantA() {
  thread_local std::unique_ptr<CVariantAEngine> engine(new (std::nothrow) CVariantAEngine());
  return engine.get();
}

ScanVerdict CleanFileAOnThisThread(const char* path) {
  CVariantAEngine* engine = ThisThreadsVariantA();
  if (engine == nullptr) return VERDICT_UNREADABLE;  // the file was not checked
  return CleanFileAWith(*engine, path);
}

ScanVerdict DetectFileA(const char* path) {
  CVariantAEngine* engine = ThisThreadsVariantA();
  bool found = false;
  if (engine == nullptr || !DetectFileAWith(*engine, path, &found)) return VERDICT_UNREADABLE;
  return found ? VERDICT_CLEAN_FAILED : VERDICT_NOT_INFECTED;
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
