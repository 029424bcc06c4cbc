#include "scan/file_check.h"

#include "engines/variant_a/variant_a_engine.h"
#include "engines/variant_b/variant_b_engine.h"
#include "scan/file_look.h"

namespace {

ScanVerdict LookFor(VirusVariant variant, const char* path) {
  FileLook look;
  if (!LookAtFile(path, true, &look)) return VERDICT_UNREADABLE;
  const bool found = variant == VARIANT_B ? look.foundB : look.foundA;
  return found ? VERDICT_CLEAN_FAILED : VERDICT_NOT_INFECTED;
}

ScanVerdict LookForA(const char* path) { return LookFor(VARIANT_A, path); }
ScanVerdict LookForB(const char* path) { return LookFor(VARIANT_B, path); }

}  // namespace

ScanEngines RealEngines() { return {CleanFileA, CleanFileB, IsSurelyClean}; }

ScanEngines LookingEngines() { return {LookForA, LookForB}; }

FileCheck CheckFile(const char* path, const ScanEngines& engines) {
  // Most files are clean; one open settles them instead of one for each engine.
  if (engines.isSurelyClean != nullptr && engines.isSurelyClean(path))
    return {VERDICT_NOT_INFECTED, true, VERDICT_NOT_INFECTED};
  return CheckInOrder([&](VirusVariant variant) { return engines.Clean(variant, path); });
}

bool RepairedAny(const FileCheck& check) {
  return check.verdictA == VERDICT_CLEANED ||
         (check.examinedB && check.verdictB == VERDICT_CLEANED);
}
