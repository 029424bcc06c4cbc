// The order in which the engines examine one file: variant A, then variant B unless variant A
// found its variant (repaired or not). The one implementation of that order; the callers turn
// its outcome into rows or lines.
#pragma once

#include "engines/common/scan_verdict.h"
#include "platform/engine_file.h"

// The engine drivers a check uses; the real ones unless a test gives others. Each reaches the
// file only through the CEngineFile it is given.
struct ScanEngines {
  ScanVerdict (*cleanA)(CEngineFile& file);
  ScanVerdict (*cleanB)(CEngineFile& file);
  // When set and true for a file, both engines would find nothing in it: the check gives both
  // verdicts "not infected" without them (IsSurelyClean for the real engines).
  bool (*isSurelyClean)(CEngineFile& file) = nullptr;

  ScanVerdict Clean(VirusVariant variant, CEngineFile& file) const {
    return variant == VARIANT_B ? cleanB(file) : cleanA(file);
  }
};

// CleanFileA and CleanFileB, with IsSurelyClean before them.
ScanEngines RealEngines();

// Detection alone, through one look at the file (scan/file_look.h): a variant found gives
// VERDICT_CLEAN_FAILED ("infected, not repaired"); a file the look cannot read gives
// VERDICT_UNREADABLE. Nothing is written.
ScanEngines LookingEngines();

struct FileCheck {
  ScanVerdict verdictA;
  bool examinedB;        // false when variant A's finding ended the check
  ScanVerdict verdictB;  // VERDICT_NOT_INFECTED when not examined
};

// The order itself, over any way of examining the file for one variant: examine(variant)
// gives that variant's verdict.
template <typename ExamineFor>
FileCheck CheckInOrder(ExamineFor examine) {
  FileCheck check = {examine(VARIANT_A), false, VERDICT_NOT_INFECTED};
  // A file variant A repaired, or failed to repair, is done; a locked or unreadable one is
  // still examined for variant B.
  if (check.verdictA == VERDICT_CLEANED || check.verdictA == VERDICT_CLEAN_FAILED) return check;
  check.examinedB = true;
  check.verdictB = examine(VARIANT_B);
  return check;
}

FileCheck CheckFile(CEngineFile& file, const ScanEngines& engines);
// The same on the file at a path, reached by that path at every open.
FileCheck CheckFile(const char* path, const ScanEngines& engines);

// Whether the check repaired anything.
bool RepairedAny(const FileCheck& check);

// One check in the per-file order repairs at most one variant when the file carries both
// (variant A's repair ends the check), so a file is checked again after a check that repaired
// something. A file with both variants needs two checks that repair, and one more finds it
// clean; the bound keeps a hostile file that is "repaired" again and again from holding the
// scan.
constexpr int kMostRepairRounds = 4;
