#include "tests/scan/scan_fakes.h"

#include <new>

#include "scan/beside_copy.h"
#include "tests/support/test_files.h"

namespace scanfakes {

void FakeScanView::BeginRun() {
  // Only the finding count starts afresh; events, rows and texts pile up across runs.
  ++beginRuns;
  findings = 0;
  events.push_back("begin");
}

void FakeScanView::ShowStatus(const char* text) {
  statusTexts.push_back(text);
  events.push_back(std::string("status:") + text);
}

void FakeScanView::ShowFile(const char* path) {
  statusTexts.push_back(path);
  events.push_back(std::string("file:") + path);
  // Files are counted only while `stop` is set, and the count runs on across runs. With stopAtFile
  // 2, the second file raises the flag, after its event is logged.
  if (stop != nullptr && ++filesShown_ == stopAtFile) stop->store(1);
}

void FakeScanView::AddRow(const char* path, const char* status) {
  rows.push_back({path, status});
  events.push_back(std::string("row:") + path + "|" + status);
}

void FakeScanView::CountFinding() {
  ++findings;
  events.push_back("count");
}

void FakeScanView::EnableScanButtons(bool enable) {
  events.push_back(enable ? "enable:1" : "enable:0");
}

void FakeScanView::ShowClosingMessage(const char* text) {
  messages.push_back(text);
  events.push_back(std::string("message:") + text);
}

std::vector<Row> FakeScanView::RowsFromTop() const {
  return std::vector<Row>(rows.rbegin(), rows.rend());
}

std::vector<Row> FakeScanView::RowsOf(const std::string& path) const {
  std::vector<Row> out;
  bool current = false;
  for (const std::string& e : events) {
    if (e.rfind("file:", 0) == 0) current = e.substr(5) == path;
    if (current && e.rfind("row:", 0) == 0) {
      // Splits at the last bar, so a path may hold one but a status may not: "row:a.exe|cleaned"
      // has its bar at 9, giving "a.exe" and "cleaned".
      const size_t bar = e.rfind('|');
      out.push_back({e.substr(4, bar - 4), e.substr(bar + 1)});
    }
  }
  return out;
}

int FakeScanView::CountEvents(const std::string& prefix) const {
  int n = 0;
  for (const std::string& e : events) n += e.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

FakeScanView* g_restartView = nullptr;

void FakeRestartShell() {
  if (g_restartView != nullptr) g_restartView->events.push_back("restart");
}

EngineScript g_engineA;
EngineScript g_engineB;

namespace {

ScanVerdict Follow(EngineScript& script, CEngineFile& file) {
  const std::string path = file.Path();
  // Logged before the answer is chosen, so calls on the copy are listed too.
  script.calls.push_back(path);
  if (script.original.empty() || script.original == path) return script.verdict;
  return script.onOther != nullptr ? script.onOther(file) : script.otherVerdict;
}

ScanVerdict FakeCleanA(CEngineFile& file) { return Follow(g_engineA, file); }
ScanVerdict FakeCleanB(CEngineFile& file) { return Follow(g_engineB, file); }

}  // namespace

void ResetEngines() {
  g_engineA = EngineScript();
  g_engineB = EngineScript();
  g_recordLog = RecordLog();
}

ScanEngines FakeEngines() { return {FakeCleanA, FakeCleanB}; }

RecordLog g_recordLog;

std::unique_ptr<CRepairCopy> FakeRecord::NewCopy(CEngineFile& file) {
  return CBesideCopy::Make(file);
}

bool FakeRecord::Record(CEngineFile& file, CRepairCopy& copy) {
  g_recordLog.calls.push_back({file.Path(), copy.Path()});
  std::vector<uint8_t> bytes;
  testfs::ReadAll(copy.Path(), &bytes);
  // Pushed even if the read fails, keeping copyBytes and calls matched by index.
  g_recordLog.copyBytes.push_back(bytes);
  return g_recordLog.succeed;
}

CReplacementRecord* NewFakeRecord(short) { return new (std::nothrow) FakeRecord; }

}  // namespace scanfakes
