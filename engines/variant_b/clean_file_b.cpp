// The file driver of the variant B engine: detect, then repair in place.
#include <memory>
#include <new>

#include "engines/variant_b/variant_b_engine.h"

namespace {

ScanVerdict VerdictOfRepair(VariantBResult result) {
  if (result == VARIANT_B_REPAIRED) return VERDICT_CLEANED;
  if (result == ERR_OPEN_FAILED) return VERDICT_LOCKED;
  return VERDICT_CLEAN_FAILED;
}

}  // namespace

ScanVerdict CleanFileBWith(CVariantBEngine* engine) {
  // The file was never looked at: saying "not infected" would claim a check that did not
  // happen, so the row says the file could not be read.
  if (engine == nullptr) return VERDICT_UNREADABLE;

  const VariantBResult detected = engine->Detect();
  if (detected == ERR_OPEN_FAILED) return VERDICT_UNREADABLE;
  if (detected != VARIANT_B_FOUND) return VERDICT_NOT_INFECTED;

  VariantBResult repaired = engine->Repair();
  if (repaired == ERR_OPEN_FAILED) {
    // Only a file that refused the first open for writing loses these two attributes; they
    // are not put back.
    engine->ClearReadOnlyAndHidden();
    repaired = engine->Repair();
  }
  return VerdictOfRepair(repaired);
}

ScanVerdict CleanFileB(const char* path) {
  std::unique_ptr<CVariantBEngine> engine(new (std::nothrow) CVariantBEngine(path));
  return CleanFileBWith(engine.get());
}

ScanVerdict CleanFileB(CEngineFile& file) {
  std::unique_ptr<CVariantBEngine> engine(new (std::nothrow) CVariantBEngine(file));
  return CleanFileBWith(engine.get());
}
