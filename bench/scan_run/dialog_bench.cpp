// A whole scan run in the real main dialog: the target set as Select Target would set it, Scan
// pressed, and the closing "Information" box answered by a script thread that plays the user.
// A hook on the dialog's thread sees every message the run's thread sends there, so the walk
// is timed from "Scan files" (the shell restart is over) to the closing box disabling the
// dialog, and the messages of a run are counted by kind. The time from the press, restart
// included, is printed beside it. The same run with no dialog, and a plain walk that opens
// every file and reads only its headers, take turns with it; the dialog's share of the time
// beyond each of them is printed at the end.
// The console program, quelder-scan.exe, takes its turn with them too when its path is given.
// Usage: scan_run_dialog_bench [REPETITIONS [CUT [SCANNER]]]  (the first repetition is dropped
// from the summary). CUT takes one part of the status line's work away, to see what it costs:
//   full            the dialog as it is (the default)
//   deferred-paint  the status line stores each path and is repainted when the dialog's
//                   thread has nothing else to do, instead of painting at every change
//   text-only       the status line stores each path and is never repainted during the run
//   ignored         the status line drops each change: only the messages themselves are left
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/clean_app.h"
#include "app/clean_dlg.h"
#include "bench/scan_run/console_program.h"
#include "bench/scan_run/console_run.h"
#include "bench/scan_run/header_walk.h"
#include "bench/scan_run/repetitions.h"
#include "bench/scan_run/scan_tree.h"
#include "scan/result_rows.h"
#include "tests/app/dialogs/window_driver.h"

// The one application object, as in the program.
CCleanApp theApp;

namespace {

const char kMainCaption[] = "Quelder Detection & Clean";

enum class StatusCut { kFull, kDeferredPaint, kTextOnly, kIgnored };

const std::pair<const char*, StatusCut> kCuts[] = {
    {"full", StatusCut::kFull},
    {"deferred-paint", StatusCut::kDeferredPaint},
    {"text-only", StatusCut::kTextOnly},
    {"ignored", StatusCut::kIgnored},
};

StatusCut g_cut = StatusCut::kFull;
WNDPROC g_statusProc = nullptr;

// Put over the status line's own procedure for every cut but kFull. The message hook has seen
// each change before this runs, so the timing marks are the same in every cut.
LRESULT CALLBACK CutStatusProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT) {
    switch (g_cut) {
      case StatusCut::kIgnored:
        return TRUE;
      case StatusCut::kTextOnly:
        return DefWindowProcA(hwnd, message, wParam, lParam);
      case StatusCut::kDeferredPaint: {
        const LRESULT stored = DefWindowProcA(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return stored;
      }
      case StatusCut::kFull:
        break;
    }
  }
  return CallWindowProcA(g_statusProc, hwnd, message, wParam, lParam);
}

// What the hook notes during one run; written on the dialog's thread, read by the script
// and the main thread once the run is over.
struct RunMarks {
  std::atomic<HWND> dialog{nullptr};
  std::atomic<HWND> status{nullptr};
  std::atomic<HWND> scan{nullptr};
  std::atomic<bool> walking{false};
  LARGE_INTEGER buttonsOff = {};  // Scan disabled by the press: the run's thread starts next
  LARGE_INTEGER walkStart = {};
  LARGE_INTEGER boxOpening = {};
  int statusTexts = 0;    // status line changes after "Scan files"
  int rowInsertions = 0;  // LVM_INSERTITEM
  int rowTexts = 0;       // LVM_SETITEMTEXT
  int buttonChanges = 0;  // WM_SCAN_BUTTONS
  int otherMessages = 0;  // every other message sent to a window of the dialog's thread
  std::map<UINT, int> otherKinds;
  HANDLE boxEvent = nullptr;
};
RunMarks* g_marks = nullptr;

bool IsText(LPARAM text, const char* expected) {
  return text != 0 && std::strcmp(reinterpret_cast<const char*>(text), expected) == 0;
}

LRESULT CALLBACK OnSentMessage(int code, WPARAM wParam, LPARAM lParam) {
  RunMarks* marks = g_marks;
  if (code == HC_ACTION && marks != nullptr) {
    const CWPSTRUCT* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (m->message == WM_ENABLE && m->wParam == FALSE && m->hwnd == marks->scan.load() &&
        marks->buttonsOff.QuadPart == 0) {
      marks->buttonsOff = Now();
    } else if (m->message == WM_SETTEXT && m->hwnd == marks->status.load()) {
      if (IsText(m->lParam, kStatusLineScanning)) {
        marks->walkStart = Now();
        marks->walking = true;
      } else if (marks->walking) {
        ++marks->statusTexts;
      }
    } else if (marks->walking) {
      if (m->message == WM_ENABLE && m->wParam == FALSE && m->hwnd == marks->dialog.load()) {
        // The closing box takes the dialog's input: the run has nothing left to show.
        marks->boxOpening = Now();
        marks->walking = false;
        SetEvent(marks->boxEvent);
      } else if (m->message == LVM_INSERTITEMA || m->message == LVM_INSERTITEMW) {
        ++marks->rowInsertions;
      } else if (m->message == LVM_SETITEMTEXTA || m->message == LVM_SETITEMTEXTW) {
        ++marks->rowTexts;
      } else if (m->message == WM_SCAN_BUTTONS) {
        ++marks->buttonChanges;
      } else {
        ++marks->otherMessages;
        ++marks->otherKinds[m->message];
      }
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

struct RunTimes {
  bool ok = false;
  double walk = 0;   // "Scan files" to the closing box
  double whole = 0;  // the press of Scan to the closing box
  double start = 0;  // Scan disabled to "Scan files": the thread's start and the shell restart
};

// One dialog, one run over `target`, then Exit.
RunTimes TimeOneRun(const std::string& target, RunMarks& marks) {
  RunTimes times;
  CCleanDlg dlg;
  std::snprintf(dlg.m_szTargetPath, sizeof dlg.m_szTargetPath, "%s", target.c_str());
  LARGE_INTEGER press = {};
  ScriptThread user([&] {
    HWND main = WaitForDialog(kMainCaption);
    if (main == nullptr) return;
    marks.dialog = main;
    marks.status = GetDlgItem(main, IDC_STATUS);
    HWND scan = GetDlgItem(main, IDOK);
    marks.scan = scan;
    if (g_cut != StatusCut::kFull) {
      g_statusProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
          marks.status.load(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CutStatusProc)));
      if (g_statusProc == nullptr) {
        CloseEverything(main);
        return;
      }
    }
    // As after Select Target: the target is set and Scan is enabled.
    EnableWindow(scan, TRUE);
    Sleep(200);  // let the dialog settle
    press = Now();
    Click(scan);
    const bool boxOpened = WaitForSingleObject(marks.boxEvent, 600000) == WAIT_OBJECT_0;
    HWND box = boxOpened ? WaitForDialog(kClosingCaption, 10000) : nullptr;
    if (box == nullptr) {
      CloseEverything(main);
      return;
    }
    times.ok = WindowDriver::MessageText(box) == kClosingNotFound &&
               (g_cut == StatusCut::kIgnored ||
                WindowDriver::Text(marks.status.load()) == kStatusLineComplete);
    WindowDriver::Press(box, IDOK);
    WaitUntil([&] { return IsGone(box); });
    WaitUntil([&] { return !dlg.IsScanRunning(); });
    Click(GetDlgItem(main, IDCANCEL));
    if (HWND question = WaitForDialog(kClosingCaption, 5000)) {
      WindowDriver::Press(question, IDYES);
    } else {
      CloseEverything(main);
    }
  });
  dlg.DoModal();
  if (times.ok) {
    times.walk = SecondsBetween(marks.walkStart, marks.boxOpening);
    times.whole = SecondsBetween(press, marks.boxOpening);
    times.start = SecondsBetween(marks.buttonsOff, marks.walkStart);
  }
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::atoi(argv[1]) : 8;
  if (repetitions < 2) {
    std::fprintf(stderr, "at least 2 repetitions (the first is dropped)\n");
    return 2;
  }
  const char* cutName = argc > 2 ? argv[2] : "full";
  const std::string scanner = argc > 3 ? argv[3] : "";
  bool known = false;
  for (const auto& cut : kCuts) {
    if (std::strcmp(cut.first, cutName) == 0) {
      g_cut = cut.second;
      known = true;
    }
  }
  if (!known) {
    std::fprintf(stderr, "unknown cut %s\n", cutName);
    return 2;
  }
  std::printf("cut %s\n", cutName);
  CScanTree tree;
  if (!tree.Made()) {
    std::fprintf(stderr, "could not make the tree in %s\n", tree.Path().c_str());
    return 1;
  }
  std::printf("tree %d files (%d PE, %d other), %.1f MB\n", tree.Files(), tree.PeFiles(),
              tree.OtherFiles(), tree.Megabytes());

  HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, OnSentMessage, nullptr, GetCurrentThreadId());
  if (hook == nullptr) {
    std::fprintf(stderr, "no message hook\n");
    return 1;
  }
  // The same run with no dialog (console_run.h) and the plain walk that only reads headers
  // (header_walk.h) take turns with the dialog's, so that all three meet the same load.
  std::vector<double> walk, whole, start, consoleWalk, consoleWhole, headerWalk, programScan,
      programProcess;
  int status = 0;
  for (int rep = 0; rep < repetitions && status == 0; ++rep) {
    const ConsoleRunTimes console = TimeConsoleRun(tree.Path(), tree.Files(), nullptr, false);
    const headerwalk::WalkTime headers = headerwalk::TimeHeaderWalk(tree.Path(), tree.Files());
    if (!console.ok || !headers.ok) {
      if (!headers.ok) std::fprintf(stderr, "the header walk did not open every file\n");
      status = 1;
      break;
    }
    consoleWalk.push_back(console.walk);
    consoleWhole.push_back(console.whole);
    headerWalk.push_back(headers.seconds);
    if (!scanner.empty()) {
      const ConsoleProgramTimes program = TimeConsoleProgram(scanner, tree.Path(), tree.Files());
      if (!program.ok) {
        status = 1;
        break;
      }
      programScan.push_back(program.scan);
      programProcess.push_back(program.process);
    }
    RunMarks marks;
    marks.boxEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    g_marks = &marks;
    const RunTimes times = TimeOneRun(tree.Path(), marks);
    g_marks = nullptr;
    CloseHandle(marks.boxEvent);
    if (!times.ok) {
      std::fprintf(stderr, "run %d did not end with the not-found message\n", rep);
      status = 1;
      break;
    }
    walk.push_back(times.walk);
    whole.push_back(times.whole);
    start.push_back(times.start);
    if (rep == 0) {
      std::printf("messages status=%d insert=%d settext=%d buttons=%d other=%d\n",
                  marks.statusTexts, marks.rowInsertions, marks.rowTexts, marks.buttonChanges,
                  marks.otherMessages);
      std::printf("other messages by kind:");
      for (const auto& kind : marks.otherKinds) std::printf(" 0x%04x=%d", kind.first, kind.second);
      std::printf("\n");
    }
  }
  UnhookWindowsHookEx(hook);
  if (status != 0) return status;
  const std::string prefix =
      g_cut == StatusCut::kFull ? "dialog" : std::string("dialog-") + cutName;
  PrintRepetitions((prefix + "_walk").c_str(), walk);
  PrintRepetitions((prefix + "_whole").c_str(), whole);
  PrintRepetitions((prefix + "_start").c_str(), start);
  PrintSummary((prefix + "_walk").c_str(), walk, tree.Files());
  PrintSummary((prefix + "_whole").c_str(), whole, tree.Files());
  PrintSummary((prefix + "_start").c_str(), start, 0);
  PrintRepetitions("console_walk", consoleWalk);
  PrintRepetitions("console_whole", consoleWhole);
  PrintSummary("console_walk", consoleWalk, tree.Files());
  PrintSummary("console_whole", consoleWhole, tree.Files());
  PrintRepetitions("header_walk", headerWalk);
  PrintSummary("header_walk", headerWalk, tree.Files());
  PrintShare((prefix + " walk").c_str(), walk, consoleWalk, tree.Files());
  PrintShare((prefix + " whole").c_str(), whole, consoleWhole, tree.Files());
  // Against the floor: what the whole tool costs beyond opening every file and reading its
  // headers.
  PrintShare((prefix + " walk, header walk").c_str(), walk, headerWalk, tree.Files());
  PrintShare((prefix + " whole, header walk").c_str(), whole, headerWalk, tree.Files());
  PrintShare("console walk, header walk", consoleWalk, headerWalk, tree.Files());
  if (!scanner.empty()) {
    PrintRepetitions("quelder-scan.exe_scan", programScan);
    PrintRepetitions("quelder-scan.exe_process", programProcess);
    PrintSummary("quelder-scan.exe_scan", programScan, tree.Files());
    PrintSummary("quelder-scan.exe_process", programProcess, tree.Files());
    PrintShare("quelder-scan.exe scan, header walk", programScan, headerWalk, tree.Files());
    PrintSpeed("quelder-scan.exe scan", programScan, headerWalk);
    PrintSpeed("quelder-scan.exe process", programProcess, headerWalk);
  }
  PrintSpeed((prefix + " walk").c_str(), walk, headerWalk);
  const Summary starting = Summarise(start);
  std::printf("start %s: Scan disabled to \"Scan files\" (thread start, shell restart) %.3f s\n",
              prefix.c_str(), starting.median);
  return 0;
}
