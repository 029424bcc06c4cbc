/*
 * Takes one file through a quick look and, unless that look finds neither variant, through the two
 * engines in the order CheckInOrder fixes. The function pointers in ScanEngines decide whether
 * those engines repair or merely detect, so both modes share one path.
 */
#include "scan/file_check.h"

#include "engines/variant_a/variant_a_engine.h"
#include "engines/variant_b/variant_b_engine.h"
#include "scan/file_look.h"

namespace {

ScanVerdict RealCleanA(CEngineFile& file) { return CleanFileA(file); }
ScanVerdict RealCleanB(CEngineFile& file) { return CleanFileB(file); }

ScanVerdict LookFor(VirusVariant variant, CEngineFile& file) {
  FileLook look;
  // Asking for every variant keeps foundB meaningful in a file that carries both; otherwise the
  // look would stop at variant A and leave it false.
  if (!LookAtFile(file, true, &look)) return VERDICT_UNREADABLE;
  const bool found = variant == VARIANT_B ? look.foundB : look.foundA;
  return found ? VERDICT_CLEAN_FAILED : VERDICT_NOT_INFECTED;
}

ScanVerdict LookForA(CEngineFile& file) { return LookFor(VARIANT_A, file); }
ScanVerdict LookForB(CEngineFile& file) { return LookFor(VARIANT_B, file); }

}  // namespace

ScanEngines RealEngines() { return {RealCleanA, RealCleanB, IsSurelyClean}; }

FileCheck CheckFile(CEngineFile& file, const ScanEngines& engines) {
  // Most files are clean; one open settles them instead of one for each engine.
  if (engines.isSurelyClean != nullptr && engines.isSurelyClean(file))
    return {VERDICT_NOT_INFECTED, true, VERDICT_NOT_INFECTED};
  return CheckInOrder([&](VirusVariant variant) { return engines.Clean(variant, file); });
}

// isSurelyClean stays null here, so CheckFile goes straight to the ordered check.
ScanEngines LookingEngines() { return {LookForA, LookForB}; }

FileCheck CheckFile(const char* path, const ScanEngines& engines) {
  CPathEngineFile file(path);
  return CheckFile(file, engines);
}

bool RepairedAny(const FileCheck& check) {
  return check.verdictA == VERDICT_CLEANED ||
         (check.examinedB && check.verdictB == VERDICT_CLEANED);
}
