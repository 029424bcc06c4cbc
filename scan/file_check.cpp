#include "scan/file_check.h"

#include "engines/variant_a/variant_a_engine.h"
#include "engines/variant_b/variant_b_engine.h"
#include "scan/file_look.h"

ScanEngines RealEngines() { return {CleanFileA, CleanFileB, IsSurelyClean}; }

FileCheck CheckFile(const char* path, const ScanEngines& engines) {
  // Most files are clean; one open settles them instead of one for each engine.
  if (engines.isSurelyClean != nullptr && engines.isSurelyClean(path))
    return {VERDICT_NOT_INFECTED, true, VERDICT_NOT_INFECTED};
  return CheckInOrder([&](VirusVariant variant) { return engines.Clean(variant, path); });
}
