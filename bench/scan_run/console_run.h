// One scan run with no dialog: the same CScanRun, walk, engines, recorder and shell restart as
// the dialog's, with a view that counts what the dialog would show and may send the status
// texts to a window of another thread. Both whole-run benchmarks time it.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/scan_run/repetitions.h"
#include "scan/platform_family.h"
#include "scan/replacement_record.h"
#include "scan/result_rows.h"
#include "scan/scan_run.h"
#include "shell/shell_restart.h"

// Counts what the dialog would show and notes when the walk starts and ends.
class CCountingView : public CScanView {
 public:
  CCountingView(HWND status, bool throttled) : m_status(status), m_throttled(throttled) {}
  void BeginRun() override { m_findings = 0; }
  void ShowStatus(const char* text) override {
    if (std::strcmp(text, kStatusLineScanning) == 0) m_walkStart = Now();
    Send(text);
  }
  void ShowFile(const char* path) override {
    ++m_filesShown;
    const DWORD now = GetTickCount();
    if (m_throttled && m_lastSent != 0 && now - m_lastSent < kThrottleMs) return;
    m_lastSent = now;
    Send(path);
  }
  void AddRow(const char*, const char*) override { ++m_rows; }
  void CountFinding() override { ++m_findings; }
  int Findings() const override { return m_findings; }
  void EnableScanButtons(bool) override {}
  void ShowClosingMessage(const char*) override { m_closing = Now(); }

  void Send(const char* text) {
    if (m_status != nullptr) SendMessageA(m_status, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  }

  static const DWORD kThrottleMs = 40;
  HWND m_status;
  bool m_throttled;
  DWORD m_lastSent = 0;
  LARGE_INTEGER m_walkStart = {};
  LARGE_INTEGER m_closing = {};
  int m_filesShown = 0;
  int m_rows = 0;
  int m_findings = 0;
};

struct ConsoleRunTimes {
  bool ok = false;
  double walk = 0;   // "Scan files" to the closing message
  double whole = 0;  // the call of Run to its return, shell restart included
};

// One run over `target`; `status`, when not null, receives every status text by SendMessage,
// `throttled` sends a path only when the last one is 40 ms old; `twoOpens` leaves every file
// to both engines, none settled by the check's one look first. Not ok when the run did not examine
// `files` files.
inline ConsoleRunTimes TimeConsoleRun(const std::string& target, int files, HWND status,
                                      bool throttled, bool twoOpens = false) {
  ConsoleRunTimes times;
  ScanServices services = {RealEngines(), RestartShell, NewReplacementRecord};
  if (twoOpens) services.engines.isSurelyClean = nullptr;
  CCountingView view(status, throttled);
  std::atomic<int> stop(0);
  CScanRun run(view, stop, services);
  char path[1040] = "";
  std::snprintf(path, sizeof path, "%s", target.c_str());
  const LARGE_INTEGER start = Now();
  run.Run(path, RunningPlatformFamily());
  const LARGE_INTEGER end = Now();
  if (view.m_filesShown != files) {
    std::fprintf(stderr, "the run examined %d files of %d\n", view.m_filesShown, files);
    return times;
  }
  times.ok = true;
  times.walk = SecondsBetween(view.m_walkStart, view.m_closing);
  times.whole = SecondsBetween(start, end);
  return times;
}
