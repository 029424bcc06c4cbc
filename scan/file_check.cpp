#include "scan/file_check.h"

#include "engines/variant_a/variant_a_engine.h"
#include "engines/variant_b/variant_b_engine.h"

ScanEngines RealEngines() { return {CleanFileA, CleanFileB}; }

FileCheck CheckFile(const char* path, const ScanEngines& engines) {
  FileCheck check = {engines.cleanA(path), false, VERDICT_NOT_INFECTED};
  // A file variant A repaired, or failed to repair, is done; a locked or unreadable one is
  // still examined for variant B.
  if (check.verdictA == VERDICT_CLEANED || check.verdictA == VERDICT_CLEAN_FAILED) return check;
  check.examinedB = true;
  check.verdictB = engines.cleanB(path);
  return check;
}
