// The order in which the engines examine one file: variant A, then variant B unless variant A
// found its variant (repaired or not). The one implementation of that order; the callers turn
// its outcome into rows or lines.
#pragma once

#include "engines/common/scan_verdict.h"

// The engine drivers a check uses; the real ones unless a test gives others.
struct ScanEngines {
  ScanVerdict (*cleanA)(const char* path);
  ScanVerdict (*cleanB)(const char* path);

  ScanVerdict Clean(VirusVariant variant, const char* path) const {
    return variant == VARIANT_B ? cleanB(path) : cleanA(path);
  }
};

// CleanFileA and CleanFileB.
ScanEngines RealEngines();

struct FileCheck {
  ScanVerdict verdictA;
  bool examinedB;        // false when variant A's finding ended the check
  ScanVerdict verdictB;  // VERDICT_NOT_INFECTED when not examined
};

FileCheck CheckFile(const char* path, const ScanEngines& engines);
