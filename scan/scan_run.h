// One scan run, carried out on the worker thread that Scan starts: the shell restart, the
// walk of the target folder, the check of every file by both engines, the rows of every
// finding, the cleaning of locked files at the next start, and the closing message.
#pragma once

#include <atomic>
#include <memory>

#include "engines/common/scan_verdict.h"
#include "scan/directory_walk.h"
#include "scan/file_check.h"
#include "scan/replacement_record.h"
#include "scan/scan_view.h"

struct ScanServices {
  ScanEngines engines;
  void (*restartShell)();                            // null: no restart
  CReplacementRecord* (*newRecord)(short platform);  // null: nothing can be recorded
  // Only look, for the check after the last round of repairs (scan/file_check.h).
  ScanEngines looking = LookingEngines();
};

class CScanRun : private CWalkVisitor {
 public:
  // `stop` is raised by the user-interface thread when the tool is closing.
  CScanRun(CScanView& view, const std::atomic<int>& stop, const ScanServices& services)
      : m_view(view), m_stop(stop), m_services(services) {}

  // The whole run over `target` (at least 3 characters; one trailing separator may be removed
  // in place). Once the stop flag is raised, the run ends after the file under examination
  // and touches the view no more: no enabling, no closing status, no message. Returns 1.
  unsigned Run(char* target, short platform);

  // The walk of one folder and everything below it; every file goes to ScanFile.
  void ScanDirectory(char* path);
  // The check of one file by both engines, turned into rows and counted findings, again
  // after a check that repaired something, so that a file with both variants loses both: the
  // file as the walk reaches it, or the file at a path.
  void ScanFile(CEngineFile& file);
  void ScanFile(const char* path);
  // The cleaning at the next start of a file that `variant` found infected but locked.
  // Non-zero when the cleaning was recorded.
  int ScheduleCleanAtRestart(CEngineFile& file, VirusVariant variant);
  int ScheduleCleanAtRestart(const char* path, VirusVariant variant);

 private:
  void OnFile(CEngineFile& file) override { ScanFile(file); }
  void OnPathTooLong(const char* path) override;
  void OnFolderUnreadable(const char* path) override;
  // Passed over without a row: a link is no folder of the tree.
  void OnLinkSkipped(const char*) override {}
  // Not entered; the user sees which folder was passed over.
  void OnSwapped(const char* path) override;
  // The rows and the count of one check. True when it found the file locked, which the
  // cleaning at the next start has taken in hand.
  bool ReportCheck(CEngineFile& file, const FileCheck& check);
  // The rows and the count of one engine's verdict; `bothLocked` when both engines found the
  // file infected but locked, which is cleaned once for both.
  void Report(CEngineFile& file, VirusVariant variant, ScanVerdict verdict, bool bothLocked);

  CScanView& m_view;
  const std::atomic<int>& m_stop;
  ScanServices m_services;
  short m_platform = 0;  // the family of the run (PLATFORM_*)
  // The run's recorder of replacements, for the platform of the run.
  std::unique_ptr<CReplacementRecord> m_record;
};
