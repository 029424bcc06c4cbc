// A whole scan run without the dialog: the same CScanRun, walk, engines, recorder and shell
// restart as the dialog's, over the same tree, with a view that only counts. The time from
// "Scan files" (the shell restart is over) to the closing message is what the dialog's own
// figure is set against; the whole run, restart included, is printed beside it.
// Usage: scan_run_console_bench [REPETITIONS]  (the first one is dropped from the summary)
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/scan_run/repetitions.h"
#include "bench/scan_run/scan_tree.h"
#include "scan/platform_family.h"
#include "scan/replacement_record.h"
#include "scan/result_rows.h"
#include "scan/scan_run.h"
#include "shell/shell_restart.h"

namespace {

// Counts what the dialog would show and notes when the walk starts and ends.
class CCountingView : public CScanView {
 public:
  void BeginRun() override { m_findings = 0; }
  void ShowStatus(const char* text) override {
    if (std::strcmp(text, STATUS_LINE_SCANNING) == 0) m_walkStart = Now();
  }
  void ShowFile(const char*) override { ++m_filesShown; }
  void AddRow(const char*, const char*) override { ++m_rows; }
  void CountFinding() override { ++m_findings; }
  int Findings() const override { return m_findings; }
  void EnableScanButtons(bool) override {}
  void ShowClosingMessage(const char*) override { m_closing = Now(); }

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
  CScanTree tree;
  if (!tree.Made()) {
    std::fprintf(stderr, "could not make the tree in %s\n", tree.Path().c_str());
    return 1;
  }
  std::printf("tree %d files (%d PE, %d other), %.1f MB\n", tree.Files(), tree.PeFiles(),
              tree.OtherFiles(), tree.Megabytes());

  const ScanServices services = {RealEngines(), RestartShell, NewReplacementRecord};
  const short platform = RunPlatform();
  std::vector<double> walk, whole;
  for (int rep = 0; rep < repetitions; ++rep) {
    CCountingView view;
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
  PrintRepetitions("console_walk", walk);
  PrintRepetitions("console_whole", whole);
  PrintSummary("console_walk", walk, tree.Files());
  PrintSummary("console_whole", whole, tree.Files());
  return 0;
}
