// Whole scan runs without the dialog (console_run.h), over the same tree as the dialog's, and
// with one part of the work put back, to see what that part costs.
// Usage: scan_run_console_bench [REPETITIONS [ADD]]  (the first repetition is dropped from the
// summary). ADD puts back one part of the work, to see what it costs without the dialog:
//   none              only counting (the default)
//   sent-status       every status text also sent, synchronously, to a hidden static control
//                     on a thread of its own, as the dialog's status line gets it
//   painted-status    the same static control shown, so that it paints every change
//   painted-throttled the shown control, but a path is sent only when 40 ms have passed since
//                     the last one (the other texts always): what a status line that keeps
//                     up with the eye, not with every file, would cost
//   two-opens         no status texts, but every file opened by both engines: no file is
//                     settled by the check's one look (one open for both detections)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/scan_run/console_run.h"
#include "bench/scan_run/repetitions.h"
#include "bench/scan_run/scan_tree.h"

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
      t->m_window = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 8, 8, 470, 16,
                                    frame, nullptr, nullptr, nullptr);
      // The dialog's font (8 point "MS Sans Serif"), not the system font.
      t->m_font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                              OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                              DEFAULT_PITCH, "MS Sans Serif");
      if (t->m_window != nullptr && t->m_font != nullptr) {
        SendMessageA(t->m_window, WM_SETFONT, reinterpret_cast<WPARAM>(t->m_font), FALSE);
      }
    }
    SetEvent(t->m_ready);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    if (frame != nullptr) DestroyWindow(frame);
    if (t->m_font != nullptr) DeleteObject(t->m_font);
    return 0;
  }

  bool m_shown;
  HANDLE m_ready = nullptr;
  HANDLE m_thread = nullptr;
  DWORD m_threadId = 0;
  HWND m_window = nullptr;
  HFONT m_font = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::atoi(argv[1]) : 8;
  if (repetitions < 2) {
    std::fprintf(stderr, "at least 2 repetitions (the first is dropped)\n");
    return 2;
  }
  const std::string add = argc > 2 ? argv[2] : "none";
  const bool twoOpens = add == "two-opens";
  const bool statusSent =
      add == "sent-status" || add == "painted-status" || add == "painted-throttled";
  if (add != "none" && !twoOpens && !statusSent) {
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

  std::unique_ptr<CStatusThread> statusThread;
  if (statusSent) {
    statusThread.reset(new CStatusThread(add != "sent-status"));
    if (statusThread->Window() == nullptr) {
      std::fprintf(stderr, "no status control\n");
      return 1;
    }
  }
  // The plain run and the one with the addition take turns, so that both meet the same load.
  std::vector<double> walk, whole, plainWalk, plainWhole;
  for (int rep = 0; rep < repetitions; ++rep) {
    const ConsoleRunTimes plain = TimeConsoleRun(tree.Path(), tree.Files(), nullptr, false);
    if (!plain.ok) return 1;
    plainWalk.push_back(plain.walk);
    plainWhole.push_back(plain.whole);
    if (add == "none") continue;
    HWND status = statusThread ? statusThread->Window() : nullptr;
    const ConsoleRunTimes added =
        TimeConsoleRun(tree.Path(), tree.Files(), status, add == "painted-throttled", twoOpens);
    if (!added.ok) return 1;
    walk.push_back(added.walk);
    whole.push_back(added.whole);
  }
  PrintRepetitions("console_walk", plainWalk);
  PrintRepetitions("console_whole", plainWhole);
  PrintSummary("console_walk", plainWalk, tree.Files());
  PrintSummary("console_whole", plainWhole, tree.Files());
  if (add != "none") {
    const std::string name = "console+" + add;
    PrintRepetitions((name + "_walk").c_str(), walk);
    PrintRepetitions((name + "_whole").c_str(), whole);
    PrintSummary((name + "_walk").c_str(), walk, tree.Files());
    PrintSummary((name + "_whole").c_str(), whole, tree.Files());
    PrintShare((name + " walk").c_str(), walk, plainWalk, tree.Files());
    PrintShare((name + " whole").c_str(), whole, plainWhole, tree.Files());
  }
  return 0;
}
