#include "scan/file_check.h"

#include "engines/variant_a/variant_a_engine.h"
#include "engines/variant_b/variant_b_engine.h"
#include "scan/no_program.h"

ScanEngines RealEngines() { return {CleanFileA, CleanFileB, IsSurelyNoProgram}; }

FileCheck CheckFile(const char* path, const ScanEngines& engines) {
  // Most files of a folder are no programs; one open settles them instead of two.
  if (engines.isNoProgram != nullptr && engines.isNoProgram(path))
    return {VERDICT_NOT_INFECTED, true, VERDICT_NOT_INFECTED};
  return CheckInOrder([&](VirusVariant variant) { return engines.Clean(variant, path); });
}
