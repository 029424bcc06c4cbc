// The cleaning of a file that is infected but cannot be opened for writing (a program in
// use): a copy of its bytes is repaired by the same engines, and the file's cleaning at the
// next start is recorded with the operating system. The file itself is never changed here.
#pragma once

#include "engines/common/scan_verdict.h"
#include "platform/engine_file.h"
#include "scan/file_check.h"
#include "scan/replacement_record.h"
#include "scan/scan_view.h"

class CDeferredCleaner {
 public:
  // `record` may be null: then nothing can be recorded and every cleaning fails.
  CDeferredCleaner(const ScanEngines& engines, CReplacementRecord* record, CScanView& view)
      : m_engines(engines), m_record(record), m_view(view) {}

  // Cleans `file` of the `count` variants (one, or variant A and variant B in this order,
  // when both found the file locked) on one copy, and records one cleaning. Adds for each
  // variant the row "will be cleaned at startup", or "unable to clean", then its variant row.
  // When the copy cannot be repaired of every variant, it is taken again and repaired of the
  // variants that succeeded. Non-zero when a cleaning was recorded; otherwise no copy is
  // left.
  int Schedule(CEngineFile& file, const VirusVariant* variants, int count);

 private:
  // Repairs a fresh copy of `file` of every variant in `tried`; clears the flag of each one
  // that failed. True when all succeeded and the cleaning is recorded.
  bool RepairCopyAndRecord(CEngineFile& file, const VirusVariant* tried, int count, bool* passed);

  const ScanEngines m_engines;  // two function pointers: a copy, so no caller's can dangle
  CReplacementRecord* m_record;
  CScanView& m_view;
};
