#include "scan/scan_run.h"

#include "platform/file_system_redirection.h"
#include "scan/deferred_clean.h"
#include "scan/result_rows.h"

unsigned CScanRun::Run(char* target, short platform) {
  // Whatever the restart did, the walk runs.
  if (m_services.restartShell != nullptr) m_services.restartShell();
  m_view.BeginRun();
  m_view.ShowStatus(kStatusLineScanning);
  m_view.EnableScanButtons(false);

  m_platform = platform;
  m_record.reset(m_services.newRecord != nullptr ? m_services.newRecord(platform) : nullptr);
  {
    // The walk, the checks and the repairs reach the folder the user chose, also where a 32-bit
    // program would be shown another (SysWOW64 for System32 on 64-bit Windows).
    const CFileSystemRedirectionOff chosenFolder;
    ScanDirectory(target);
  }
  m_record.reset();

  // The tool is closing: the window may be going, so nothing more is shown.
  if (m_stop.load() != 0) return 1;
  m_view.EnableScanButtons(true);
  m_view.ShowStatus(kStatusLineComplete);
  m_view.ShowClosingMessage(ClosingMessageText(m_view.Findings()));
  return 1;
}

void CScanRun::ScanDirectory(char* path) { WalkDirectory(path, m_stop, *this, m_platform); }

void CScanRun::OnPathTooLong(const char* path) {
  // Not examined; the user sees which file or folder was passed over.
  m_view.AddRow(path, kStatusUnreadable);
}

void CScanRun::OnSwapped(const char* path) { m_view.AddRow(path, kStatusUnreadable); }

void CScanRun::OnFolderUnreadable(const char* path) {
  // Its files were not examined: the folder is named, as a file that cannot be read is.
  m_view.AddRow(path, kStatusUnreadable);
}

void CScanRun::ScanFile(const char* path) {
  CPathEngineFile file(path);
  ScanFile(file);
}

void CScanRun::ScanFile(CEngineFile& file) {
  m_view.ShowFile(file.Path());
  // A repair of variant A ends a check, so a file that also carries variant B would keep it
  // under a row "cleaned": the file is checked again, in the same order, after every check
  // that repaired it in place, and each check adds its own rows.
  for (int round = 0; round < kMostRepairRounds; ++round) {
    const FileCheck check = CheckFile(file, m_services.engines);
    const bool locked = ReportCheck(file, check);
    if (!RepairedAny(check) || locked) return;
  }
  // Still repairing after the last round: whatever is found now stays in the file.
  ReportCheck(file, CheckFile(file, m_services.looking));
}

bool CScanRun::ReportCheck(CEngineFile& file, const FileCheck& check) {
  const bool lockedA = check.verdictA == VERDICT_LOCKED;
  const bool lockedB = check.examinedB && check.verdictB == VERDICT_LOCKED;
  Report(file, VARIANT_A, check.verdictA, lockedA && lockedB);
  if (check.examinedB) Report(file, VARIANT_B, check.verdictB, lockedA && lockedB);
  return lockedA || lockedB;
}

void CScanRun::Report(CEngineFile& file, VirusVariant variant, ScanVerdict verdict,
                      bool bothLocked) {
  const char* path = file.Path();
  const VerdictRows rows = RowsForVerdict(verdict);
  if (rows.counts) m_view.CountFinding();
  if (rows.deferred) {
    if (!bothLocked) {
      ScheduleCleanAtRestart(file, variant);
    } else if (variant == VARIANT_A) {
      // One copy repaired of both, one replacement: two separate ones would either undo the
      // first repair or delete the file for good at the next start.
      const VirusVariant both[] = {VARIANT_A, VARIANT_B};
      CDeferredCleaner(m_services.engines, m_record.get(), m_view).Schedule(file, both, 2);
    }
    return;
  }
  if (rows.outcome != nullptr) m_view.AddRow(path, rows.outcome);
  if (rows.variantRow) m_view.AddRow(path, VariantRowText(variant));
}

int CScanRun::ScheduleCleanAtRestart(const char* path, VirusVariant variant) {
  CPathEngineFile file(path);
  return ScheduleCleanAtRestart(file, variant);
}

int CScanRun::ScheduleCleanAtRestart(CEngineFile& file, VirusVariant variant) {
  return CDeferredCleaner(m_services.engines, m_record.get(), m_view).Schedule(file, &variant, 1);
}
