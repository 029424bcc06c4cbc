// The status line of the real main dialog during a run: the files of the tree as the walk
// meets them, never more often than a person can read, the run's own texts at its start and
// its end, and the path of a file that blocks for as long as it blocks. A hook on the
// dialog's thread logs every text that reaches the status line (scan_script.h).
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/clean_app.h"
#include "app/clean_dlg.h"
#include "scan/platform_family.h"
#include "tests/app/scan_dialog/scan_script.h"

// The one application object, as in the program.
CCleanApp theApp;

namespace {

using namespace scantest;
using testpe::SampleKind;

// The status line's paths below `base`, with the time each one came.
struct TimedPaths {
  std::vector<std::string> paths;
  std::vector<DWORD> times;
};

TimedPaths PathsShown(ControlLog& log, const std::string& base) {
  const std::vector<std::string> events = log.Events();
  const std::vector<DWORD> times = log.Times();
  const std::string prefix = "status:" + base;
  TimedPaths shown;
  for (size_t i = 0; i < events.size() && i < times.size(); ++i) {
    if (events[i].compare(0, prefix.size(), prefix) != 0) continue;
    shown.paths.push_back(events[i].substr(7));
    shown.times.push_back(times[i]);
  }
  return shown;
}

// The most paths shown within any one second.
size_t MostInASecond(const std::vector<DWORD>& times) {
  size_t most = 0;
  for (size_t first = 0, last = 0; first < times.size(); ++first) {
    while (last < times.size() && times[last] - times[first] < 1000) ++last;
    most = std::max(most, last - first);
  }
  return most;
}

// When the first event `event` came, or 0 when it never did.
DWORD TimeOf(ControlLog& log, const std::string& event) {
  const std::vector<std::string> events = log.Events();
  const std::vector<DWORD> times = log.Times();
  for (size_t i = 0; i < events.size() && i < times.size(); ++i)
    if (events[i] == event) return times[i];
  return 0;
}

// One run of the real dialog over a tree of `files` programs and other files in ten folders:
// the status line's log, the tree's files in the walk's order and the walk's length.
struct PacedRun {
  std::vector<std::string> events;
  TimedPaths shown;
  std::vector<std::string> walked;
  std::string base;
  ClosingBox box;
  DWORD walkMs = 0;
};

PacedRun RunOverTree(int files) {
  PacedRun run;
  std::vector<FileSpec> specs;
  for (int i = 0; i < files; ++i) {
    const bool image = i % 2 == 0;
    specs.push_back(
        {"d" + std::to_string(i % 10) + "\\f" + std::to_string(i) + (image ? ".exe" : ".txt"),
         image ? SampleKind::kCleanImage : SampleKind::kNotAnImage});
  }
  Tree tree(specs);
  if (!tree.ok()) return run;
  run.base = tree.root() + "\\";
  ListingOrder(tree.root(), "", &run.walked);
  for (std::string& name : run.walked) name = run.base + name;

  CCleanDlg dlg;
  SetTarget(dlg, tree.root());
  ControlLog log(dlg);
  if (!log.hooked()) return run;
  RunDialog(dlg, [&](HWND main) {
    EnableScan(main);
    log.Clear();
    Click(Button(main, IDOK));
    run.box = AnswerClosingBox(main, 120000);
    Leave(main);
  });
  run.events = log.Events();
  run.shown = PathsShown(log, run.base);
  run.walkMs = TimeOf(log, "status:System scan complete") - TimeOf(log, "status:Scan files");
  return run;
}

TEST(ScanStatusLine, ShowsTheFilesOfALargeTreeAtAPaceAPersonCanRead) {
  // A walk of some seconds at the engines' speed: a tree twice as large while the walk of the
  // last one was over too soon to tell a pace (the engines get faster, machines too).
  PacedRun run;
  for (int files = 3000; files <= 48000; files *= 2) {
    run = RunOverTree(files);
    ASSERT_FALSE(run.base.empty()) << "the tree of " << files << " files could not be made";
    if (run.walkMs > 10 * kStatusLineIntervalMs) break;
  }
  EXPECT_EQ(kNotFound, run.box.text);
  EXPECT_EQ("System scan complete", run.box.status);

  const std::vector<std::string> fixed = {"enable:1:0",        "enable:3:0",
                                          "status:Scan files", "enable:1:1",
                                          "enable:3:1",        "status:System scan complete"};
  EXPECT_EQ(fixed, SplitShownPaths(run.events, run.base).others)
      << "each of the run's own texts once, in order, and no other text";
  EXPECT_TRUE(InWalkOrder(run.shown.paths, run.walked));

  const DWORD walkMs = run.walkMs;
  ASSERT_GT(walkMs, 10 * kStatusLineIntervalMs) << "even the largest tree was walked too soon";
  EXPECT_GE(run.shown.paths.size(), walkMs / kStatusLineIntervalMs / 4)
      << "the status line did not keep up with a walk of " << walkMs << " ms";
  EXPECT_LE(MostInASecond(run.shown.times), 1000 / kStatusLineIntervalMs + 1)
      << run.shown.paths.size() << " paths in " << walkMs << " ms";
  EXPECT_LT(run.shown.paths.size(), run.walked.size() / 4) << "nearly every file was shown";
}

// A file that the engines wait on (a FIFO that a writer holds open and writes nothing to, as
// a slow share or another program could make them wait) is shown for as long as it blocks.
// The run is told it is on the 95/98/Me family, which reaches files by their paths: on the NT
// family the walk opens each file relative to its folder and asks what it is first, and a
// FIFO, which tells nothing, is refused before it can block.
TEST(ScanStatusLine, AFileThatBlocksIsShownWhileItBlocks) {
  // Made by the test run's fixture: a folder holding one FIFO, "pipe.dat".
  const std::string dir = QC_SCAN_FIFO_DIR;
  const std::string fifo = dir + "\\pipe.dat";
  // Listed, as the walk meets it (Wine gives a FIFO no attributes of its own).
  WIN32_FIND_DATAA entry;
  HANDLE listed = FindFirstFileA(fifo.c_str(), &entry);
  if (listed == INVALID_HANDLE_VALUE)
    GTEST_SKIP() << "no FIFO at " << fifo << ": the test run's fixture makes it under Wine";
  FindClose(listed);
  std::vector<FileSpec> specs;
  for (int i = 0; i < 100; ++i) specs.push_back({"f" + std::to_string(i) + ".exe"});
  Tree tree(specs, dir);
  ASSERT_TRUE(tree.ok());
  // A reader of the FIFO waits until this writer lets go.
  HANDLE writer =
      CreateFileA(fifo.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, writer);

  CCleanDlg dlg;
  SetTarget(dlg, dir);
  bool shown = false, stillShown = false, stillRunning = false;
  ClosingBox box;
  std::vector<Row> rows;
  RunDialog(dlg, [&](HWND main) {
    dlg.m_nPlatform = PLATFORM_WIN9X;
    EnableScan(main);
    Click(Button(main, IDOK));
    shown = WaitUntil([&] { return StatusLine(main) == fifo; }, 30000);
    Sleep(20 * kStatusLineIntervalMs);
    stillShown = StatusLine(main) == fifo;
    stillRunning = dlg.IsScanRunning() && RunButtonsDisabled(main);
    CloseHandle(writer);  // the engine reads the end of the FIFO and goes on
    writer = INVALID_HANDLE_VALUE;
    box = AnswerClosingBox(main, 60000);
    rows = Rows(dlg);
    Leave(main);
  });
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  EXPECT_TRUE(shown) << "the status line never showed " << fifo;
  EXPECT_TRUE(stillShown) << "another text replaced the file that blocks";
  EXPECT_TRUE(stillRunning);
  EXPECT_EQ(kNotFound, box.text);
  EXPECT_EQ(std::vector<Row>{}, rows) << "an empty FIFO is no program";
}

}  // namespace
