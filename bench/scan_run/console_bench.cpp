// A whole scan run without the dialog: the same CScanRun, walk, engines, recorder and shell
// restart as the dialog's, over the same tree, with a view that only counts. The time from
// "Scan files" (the shell restart is over) to the closing message is what the dialog's own
// figure is set against; the whole run, restart included, is printed beside it.
// Usage: scan_run_console_bench [REPETITIONS [ADD]]  (the first repetition is dropped from the
// summary). ADD puts back one part of the dialog's work, to see what it costs without the dialog:
//   none              only counting (the default)
//   sent-status       every status text also sent, synchronously, to a hidden static control
//                     on a thread of its own, as the dialog's status line gets it
//   painted-status    the same static control shown, so that it paints every change
//   painted-throttled the shown control, but a path is sent only when 40 ms have passed since
//                     the last one (the other texts always): what a status line that keeps
//                     up with the eye, not with every file, would cost
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/scan_run/repetitions.h"
#include "bench/scan_run/scan_tree.h"
#include "scan/platform_family.h"
#include "scan/replacement_record.h"
#include "scan/result_rows.h"
#include "scan/scan_run.h"
#include "shell/shell_restart.h"

namespace {

// A static control on a thread of its own that answers the run's messages, as the dialog's
// thread does; no hook, no dialog.
class CStatusThread {
 public:
  explicit CStatusThread(bool shown) : m_shown(shown) {
    m_ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_thread = CreateThread(nullptr, 0, &CStatusThread::Run, this, 0, &m_threadId);
    if (m_thread != nullptr) WaitForSingleObject(m_ready, 10000);
  }
  ~CStatusThread() {
    if (m_thread != nullptr) {
      PostThreadMessageA(m_threadId, WM_QUIT, 0, 0);
      WaitForSingleObject(m_thread, 10000);
      CloseHandle(m_thread);
    }
    CloseHandle(m_ready);
  }
  CStatusThread(const CStatusThread&) = delete;
  CStatusThread& operator=(const CStatusThread&) = delete;

  HWND Window() const { return m_window; }

 private:
  static DWORD WINAPI Run(void* self) {
    auto* t = static_cast<CStatusThread*>(self);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | (t->m_shown ? WS_VISIBLE : 0);
    HWND frame = CreateWindowExA(0, "STATIC", "status", style, 0, 0, 500, 80, nullptr, nullptr,
                                 nullptr, nullptr);
    if (frame != nullptr) {
      // The dialog's status line: a child static control of the same width.
      t->m_window = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 8, 8, 470,
                                    16, frame, nullptr, nullptr, nullptr);
    }
    SetEvent(t->m_ready);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    if (frame != nullptr) DestroyWindow(frame);
    return 0;
  }

  bool m_shown;
  HANDLE m_ready = nullptr;
  HANDLE m_thread = nullptr;
  DWORD m_threadId = 0;
  HWND m_window = nullptr;
};

// Counts what the dialog would show and notes when the walk starts and ends.
class CCountingView : public CScanView {
 public:
  CCountingView(HWND status, bool throttled) : m_status(status), m_throttled(throttled) {}
  void BeginRun() override { m_findings = 0; }
  void ShowStatus(const char* text) override {
    if (std::strcmp(text, STATUS_LINE_SCANNING) == 0) m_walkStart = Now();
    Send(text);
  }
  void ShowFile(const char* path) override {
    ++m_filesShown;
    const DWORD now = GetTickCount();
    if (m_throttled && m_lastSent != 0 && now - m_lastSent < THROTTLE_MS) return;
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

  static const DWORD THROTTLE_MS = 40;
  HWND m_status;
  bool m_throttled;
  DWORD m_lastSent = 0;
  LARGE_INTEGER m_walkStart = {};
  LARGE_INTEGER m_closing = {};
  int m_filesShown = 0;
  int m_rows = 0;
  int m_findings = 0;
};

short RunPlatform() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) return PLATFORM_OTHER;
  if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return PLATFORM_WIN9X;
  if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) return PLATFORM_NT;
  return PLATFORM_OTHER;
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::atoi(argv[1]) : 8;
  if (repetitions < 2) {
    std::fprintf(stderr, "at least 2 repetitions (the first is dropped)\n");
    return 2;
  }
  const std::string add = argc > 2 ? argv[2] : "none";
  if (add != "none" && add != "sent-status" && add != "painted-status" &&
      add != "painted-throttled") {
    std::fprintf(stderr, "unknown addition %s\n", add.c_str());
    return 2;
  }
  std::printf("add %s\n", add.c_str());
  CScanTree tree;
  if (!tree.Made()) {
    std::fprintf(stderr, "could not make the tree in %s\n", tree.Path().c_str());
    return 1;
  }
  std::printf("tree %d files (%d PE, %d other), %.1f MB\n", tree.Files(), tree.PeFiles(),
              tree.OtherFiles(), tree.Megabytes());

  const ScanServices services = {RealEngines(), RestartShell, NewReplacementRecord};
  const short platform = RunPlatform();
  std::unique_ptr<CStatusThread> statusThread;
  if (add != "none") {
    statusThread.reset(new CStatusThread(add != "sent-status"));
    if (statusThread->Window() == nullptr) {
      std::fprintf(stderr, "no status control\n");
      return 1;
    }
  }
  std::vector<double> walk, whole;
  for (int rep = 0; rep < repetitions; ++rep) {
    CCountingView view(statusThread ? statusThread->Window() : nullptr,
                       add == "painted-throttled");
    std::atomic<int> stop(0);
    CScanRun run(view, stop, services);
    char target[1040] = "";
    std::snprintf(target, sizeof target, "%s", tree.Path().c_str());
    const LARGE_INTEGER start = Now();
    run.Run(target, platform);
    const LARGE_INTEGER end = Now();
    if (view.m_filesShown != tree.Files()) {
      std::fprintf(stderr, "run %d examined %d files of %d\n", rep, view.m_filesShown, tree.Files());
      return 1;
    }
    walk.push_back(SecondsBetween(view.m_walkStart, view.m_closing));
    whole.push_back(SecondsBetween(start, end));
    if (rep == 0) std::printf("rows %d findings %d\n", view.m_rows, view.m_findings);
  }
  const std::string name = add == "none" ? "console" : "console+" + add;
  PrintRepetitions((name + "_walk").c_str(), walk);
  PrintRepetitions((name + "_whole").c_str(), whole);
  PrintSummary((name + "_walk").c_str(), walk, tree.Files());
  PrintSummary((name + "_whole").c_str(), whole, tree.Files());
  return 0;
}
