#include "scan/file_check.h"

#include "engines/variant_a/variant_a_engine.h"
#include "engines/variant_b/variant_b_engine.h"

ScanEngines RealEngines() { return {CleanFileA, CleanFileB}; }

FileCheck CheckFile(const char* path, const ScanEngines& engines) {
  return CheckInOrder([&](VirusVariant variant) { return engines.Clean(variant, path); });
}
