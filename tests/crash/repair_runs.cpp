/*
 * Drives the two repair programs in-process on real files and turns their results into something a
 * test can compare. A view without a screen passes the tool's rows to the operation log, while the
 * scanner hands back its outcome directly. The two re-scan functions then judge whether a repaired
 * file has settled.
 */
#include "tests/crash/repair_runs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>

#include "cli/file_examiner.h"
#include "platform/native/file_operation_log.h"
#include "scan/file_check.h"
#include "scan/scan_run.h"
#include "tests/crash/logged_calls.h"

namespace crash {
namespace {

// The tool's own rows are what it tells the user.
class CReportingView : public CScanView {
 public:
  void BeginRun() override {}
  void ShowStatus(const char*) override {}
  void ShowFile(const char*) override {}
  void AddRow(const char* path, const char* status) override {
    NoteOperation(FileOperation::kReport, CanonicalFilePath(path), status);
  }
  void CountFinding() override { ++m_findings; }
  int Findings() const override { return m_findings; }
  void EnableScanButtons(bool) override {}
  void ShowClosingMessage(const char*) override {}

 private:
  int m_findings = 0;
};

}  // namespace

CFolder::CFolder() : m_path(CanonicalFilePath((m_dir.path() + "/x").c_str())) {
  // Cuts the helper name off again: "/tmp/ab/x" becomes "/tmp/ab". m_dir is declared before
  // m_path, so the folder exists by then.
  m_path.resize(m_path.size() - 2);
}

std::vector<uint8_t> Bytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  testfs::ReadAll(path, &bytes);
  return bytes;
}

void RunTool(const std::string& folder, short platform) {
  CReportingView view;
  std::atomic<int> stop{0};
  CScanRun run(view, stop, {RealEngines(), nullptr, crashlog::NewModelRecord});
  std::vector<char> target(folder.begin(), folder.end());
  // Run takes a writable C string, and the copied characters carry no terminator.
  target.push_back('\0');
  run.Run(target.data(), platform);
}

bool ScanAgainWithTool(const std::string& path) {
  // The bound ends a repair that never settles: cleaned in scans 0 and 1 and clean in scan 2 gives
  // true, cleaned in all four gives false.
  for (int scan = 0; scan < 4; ++scan) {
    const FileCheck check = CheckFile(path.c_str(), RealEngines());
    const bool repaired =
        check.verdictA == VERDICT_CLEANED || (check.examinedB && check.verdictB == VERDICT_CLEANED);
    if (!repaired) {
      return check.verdictA == VERDICT_NOT_INFECTED && check.verdictB == VERDICT_NOT_INFECTED;
    }
  }
  return false;
}

FileOutcome RunScanner(const std::string& folder, const std::string& path,
                       const std::string& backupDir, const BackupCalls& calls) {
  WalkFile file;
  file.path = path;
  // Index of the first character behind the slash: 7 for "/tmp/a/b.exe" below "/tmp/a". The folder
  // must not end in a slash.
  file.relativeAt = folder.size() + 1;
  file.metOnce = true;
  ExamineSettings settings;
  CBackupFolder backup;
  std::string refused;
  if (!backupDir.empty()) {
    if (!backup.Open(backupDir, geteuid(), &refused)) {
      ADD_FAILURE() << "--backup " << backupDir << " refused: " << refused;
      FileOutcome none;
      none.kind = FileOutcome::kUnreadable;
      return none;
    }
    // Only a pointer is stored, so backup is declared outside this block to outlive the
    // examination.
    settings.backup = &backup;
  }
  settings.backupCalls = &calls;
  settings.useFdAlias = FdAliasAvailable();
  return ExamineFile(file, settings);
}

bool ScanAgainWithScanner(const std::string& path) {
  const FileOutcome outcome =
      RunScanner(path.substr(0, path.rfind('/')), path, "", SystemBackupCalls());
  for (const FileFinding& finding : outcome.findings) {
    // Findings cleaned in this very run still pass.
    if (finding.status != FINDING_CLEANED) return false;
  }
  return outcome.kind == FileOutcome::kExamined;
}

}  // namespace crash
