// Stand-ins for what a scan run talks to: a window that records what it is told, engines
// whose verdicts a test chooses, and a recorder of replacements that remembers its calls.
#pragma once

#include <atomic>
#include <ostream>
#include <string>
#include <vector>

#include "engines/common/scan_verdict.h"
#include "scan/file_check.h"
#include "scan/replacement_record.h"
#include "scan/scan_view.h"

namespace scanfakes {

struct Row {
  std::string path;
  std::string status;
  bool operator==(const Row& other) const { return path == other.path && status == other.status; }
};
// Rows print as words in test failures.
inline void PrintTo(const Row& row, std::ostream* os) {
  *os << "(" << row.path << " | " << row.status << ")";
}

// Records every call in one event list, in order, so that a test can check sequences
// ("status:Scan files", "file:PATH", "row:PATH|STATUS", "count", "enable:0", "message:TEXT").
class FakeScanView : public CScanView {
 public:
  void BeginRun() override;
  void ShowStatus(const char* text) override;
  void ShowFile(const char* path) override;
  void AddRow(const char* path, const char* status) override;
  void CountFinding() override;
  int Findings() const override { return findings; }
  void EnableScanButtons(bool enable) override;
  void ShowClosingMessage(const char* text) override;

  // The rows as the list shows them: newest on top.
  std::vector<Row> RowsFromTop() const;
  // The rows added while `path` was the file under examination, in adding order.
  std::vector<Row> RowsOf(const std::string& path) const;
  // How many events start with `prefix`.
  int CountEvents(const std::string& prefix) const;

  std::vector<std::string> events;
  std::vector<Row> rows;  // in adding order
  std::vector<std::string> statusTexts;
  std::vector<std::string> messages;
  int findings = 0;
  int beginRuns = 0;

  // When set, the flag is raised as the `stopAtFile`-th file (from 1) comes under examination.
  std::atomic<int>* stop = nullptr;
  int stopAtFile = 0;

 private:
  int filesShown_ = 0;
};

// A shell restart that leaves "restart" in the events of `g_restartView`.
extern FakeScanView* g_restartView;
void FakeRestartShell();

// One engine as a test scripts it. For the file `original` (every file, when it is empty) the
// engine answers `verdict`; any other file (the copy of a locked file) goes to `onOther`,
// a real engine driver, or gets `otherVerdict` when that is null.
struct EngineScript {
  ScanVerdict verdict = VERDICT_NOT_INFECTED;
  std::string original;
  ScanVerdict (*onOther)(CEngineFile& file) = nullptr;
  ScanVerdict otherVerdict = VERDICT_NOT_INFECTED;
  std::vector<std::string> calls;
};

// The scripts the fake drivers follow; Reset() before each test.
extern EngineScript g_engineA;
extern EngineScript g_engineB;
void ResetEngines();
ScanEngines FakeEngines();

// What the fake recorder was asked, and what it answers.
struct RecordLog {
  bool succeed = true;
  std::vector<Row> calls;                       // (path, copy)
  std::vector<std::vector<uint8_t>> copyBytes;  // the copy's content at each call
};
extern RecordLog g_recordLog;

// Makes the copy beside the file, as the 95/98/Me family's record does.
class FakeRecord : public CReplacementRecord {
 public:
  std::unique_ptr<CRepairCopy> NewCopy(CEngineFile& file) override;
  bool Record(CEngineFile& file, CRepairCopy& copy) override;
};

// A factory for ScanServices::newRecord: a FakeRecord whatever the platform.
CReplacementRecord* NewFakeRecord(short platform);

}  // namespace scanfakes
