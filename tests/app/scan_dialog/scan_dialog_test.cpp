// The real main dialog scans planted trees. Each test runs CCleanDlg modally on the test's
// thread while a script thread plays the user: it starts the run, watches the buttons, the
// focus and the status line, answers the boxes and reads the rows back from the list. The
// dialog's thread logs what it was asked to do to the status line and the two run buttons.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "app/clean_app.h"
#include "app/clean_dlg.h"
#include "scan/startup_records.h"
#include "scan/startup_service.h"
#include "tests/app/dialogs/screenshot.h"
#include "tests/app/dialogs/window_driver.h"
#include "tests/app/scan_dialog/scan_script.h"

// The one application object, as in the program.
CCleanApp theApp;

namespace {

using namespace scantest;
using testpe::SampleKind;

// The cleanings that the prefix's next start carries out: a locked file's cleaning records
// one, which must not outlive the test whose files it names; nor the step that was set up for
// it, which would clean them at the next start of the prefix.
class StartupRecordsKept {
 public:
  StartupRecordsKept() {
    for (const StartupRecord& r : ReadStartupRecords()) kept_.push_back(r.identity);
  }
  ~StartupRecordsKept() {
    for (const StartupRecord& r : ReadStartupRecords()) {
      if (std::find(kept_.begin(), kept_.end(), r.identity) == kept_.end())
        RemoveStartupRecord(r.identity);
    }
    if (ReadStartupRecords().empty()) RemoveStartupStep();
  }
  StartupRecordsKept(const StartupRecordsKept&) = delete;
  StartupRecordsKept& operator=(const StartupRecordsKept&) = delete;

 private:
  std::vector<FileIdentity> kept_;
};

bool RecordedForStartup(const std::string& path) {
  for (const StartupRecord& r : ReadStartupRecords()) {
    if (lstrcmpiA(r.path.c_str(), path.c_str()) == 0) return true;
  }
  return false;
}

// Columns: what the case shows, the planted files, and how the target is given.
struct ScanCase {
  const char* name;
  std::vector<FileSpec> files;
  Target target = Target::kFolder;
};

std::vector<ScanCase> Cases() {
  const DWORD kReadOnlyHidden = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
  return {
      {"clean files and files that are no image",
       {{"clean.exe", SampleKind::kCleanImage},
        {"notes.txt", SampleKind::kNotAnImage},
        {"data.dll", SampleKind::kNotAnImage}}},
      {"variant A", {{"a.exe", SampleKind::kVariantA}, {"clean.exe", SampleKind::kCleanImage}}},
      {"variant B", {{"b.exe", SampleKind::kVariantB}, {"clean.exe", SampleKind::kCleanImage}}},
      {"both variants in one file: both repaired", {{"both.exe", SampleKind::kBothVariants}}},
      {"unreadable: one row per engine, no finding",
       {{"held.exe", SampleKind::kVariantA, Hold::kNoSharing}}},
      {"locked: repaired on trial copies, recorded for the next start",
       {{"lockedA.exe", SampleKind::kVariantA, Hold::kLocked},
        {"lockedB.exe", SampleKind::kVariantB, Hold::kLocked},
        {"lockedBoth.exe", SampleKind::kBothVariants, Hold::kLocked}}},
      {"read-only, hidden and system files are repaired",
       {{"ro.exe", SampleKind::kVariantA, Hold::kNone, kReadOnlyHidden},
        {"rosys.exe", SampleKind::kVariantB, Hold::kNone,
         kReadOnlyHidden | FILE_ATTRIBUTE_SYSTEM}}},
      {"nested folders",
       {{"m.exe", SampleKind::kVariantA},
        {"sub\\b.exe", SampleKind::kVariantB},
        {"sub\\deeper\\a.exe", SampleKind::kVariantA},
        {"sub\\z.txt", SampleKind::kNotAnImage},
        {"sub\\empty\\"},
        {"another\\c.exe", SampleKind::kVariantA},
        {"z.exe", SampleKind::kVariantB}}},
      {"an empty folder", {}},
      {"a drive root",
       {{"root.exe", SampleKind::kVariantA}, {"dir\\inner.exe", SampleKind::kVariantB}},
       Target::kDriveRoot},
      {"a target ending in two backslashes",
       {{"a.exe", SampleKind::kVariantA}, {"dir\\b.exe", SampleKind::kVariantB}},
       Target::kTwoBackslashes},
  };
}

// What a run over a planted tree must show, from the listing order of the files.
struct Expected {
  std::vector<Row> rows;  // from the top
  int found = 0;
  // The control log from the press of Scan on, but for the paths of the status line.
  std::vector<std::string> events = {"enable:1:0", "enable:3:0", "status:Scan files",
                                     "enable:1:1", "enable:3:1", "status:System scan complete"};
  std::vector<std::string> paths;  // every file, in the walk's order
};

Expected ExpectedRun(const Tree& tree, const std::string& entryBase) {
  std::vector<std::string> order;
  ListingOrder(tree.root(), "", &order);
  Expected e;
  std::vector<Row> added;
  for (const std::string& name : order) {
    const std::string path = entryBase + "\\" + name;
    e.paths.push_back(path);
    const PlantedFile* file = tree.Find(name);
    if (file == nullptr) continue;
    for (const std::string& status : StatusesAdded(file->plan)) {
      added.emplace_back(path, status);
      e.found += status.rfind("infected ", 0) == 0 ? 1 : 0;
    }
  }
  e.rows.assign(added.rbegin(), added.rend());
  return e;
}

// The status-line paths of a run, without the repaired copies of locked files, which the
// walk may or may not meet in the listing (they are clean by then; the NT family makes none).
std::vector<std::string> WithoutCopies(std::vector<std::string> paths) {
  paths.erase(std::remove_if(paths.begin(), paths.end(),
                             [](const std::string& p) {
                               return p.size() > 4 && p.compare(p.size() - 4, 4, ".tmp") == 0;
                             }),
              paths.end());
  return paths;
}

TEST(ScanDialog, ScansPlantedTrees) {
  for (const ScanCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    StartupRecordsKept startupRecords;
    Tree tree(c.files, c.target == Target::kDriveRoot ? QC_SCAN_DRIVE : "");
    ASSERT_TRUE(tree.ok()) << "planting failed in " << tree.root()
                           << " (the drive root is mapped by the test run's fixture)";

    std::string target = tree.root(), entryBase = tree.root();
    if (c.target == Target::kDriveRoot) {
      target = tree.root() + "\\";  // "Q:\" becomes "Q:" in the walk
    } else if (c.target == Target::kTwoBackslashes) {
      target = tree.root() + "\\\\";
      entryBase = tree.root() + "\\";  // only the last one goes
    }
    const Expected expected = ExpectedRun(tree, entryBase);

    CCleanDlg dlg;
    SetTarget(dlg, target);
    ControlLog log(dlg);
    ASSERT_TRUE(log.hooked());
    std::vector<Row> rows;
    int found = -1;
    ClosingBox box;
    bool readyBefore = false, readyAfter = false;
    RunDialog(dlg, [&](HWND main) {
      EnableScan(main);
      readyBefore = RunButtonsEnabled(main);
      log.Clear();
      Click(Button(main, IDOK));
      box = AnswerClosingBox(main, 60000);
      rows = Rows(dlg);
      found = dlg.m_nFound;
      readyAfter = RunButtonsEnabled(main);
      Leave(main);
    });

    EXPECT_TRUE(readyBefore);
    EXPECT_EQ(expected.rows, rows);
    EXPECT_EQ(expected.found, found);
    EXPECT_EQ(expected.found != 0 ? kRestartNeeded : kNotFound, box.text);
    EXPECT_TRUE(box.ownedByDialog);
    EXPECT_TRUE(box.dialogDisabled) << "the closing box is modal to the dialog";
    EXPECT_TRUE(box.buttonsEnabled) << "Scan and Select Target come back before the box";
    EXPECT_EQ("System scan complete", box.status);
    EXPECT_TRUE(readyAfter);
    // Disabled from the press of Scan, through the walk, until just before the end; in
    // between, the status line shows files of the tree as the walk meets them (not every one:
    // a run this short may show none).
    const ShownPaths shown = SplitShownPaths(log.Events(), entryBase + "\\");
    EXPECT_EQ(expected.events, shown.others);
    EXPECT_TRUE(InWalkOrder(WithoutCopies(shown.paths), expected.paths));
    EXPECT_STREQ(entryBase.c_str(), dlg.m_szTargetPath) << "one trailing backslash removed";

    tree.LetGo();  // a file held with no sharing cannot be read back otherwise
    for (const PlantedFile& f : tree.files()) {
      SCOPED_TRACE(f.plan.name);
      std::vector<uint8_t> now;
      ASSERT_TRUE(testfs::ReadAll(f.path, &now));
      const bool infected =
          f.plan.kind != SampleKind::kCleanImage && f.plan.kind != SampleKind::kNotAnImage;
      if (f.plan.hold == Hold::kNone) {
        EXPECT_EQ(-1, testfs::FirstDifference(f.sample.repaired, now)) << "repaired in place";
      } else {
        EXPECT_EQ(-1, testfs::FirstDifference(f.sample.bytes, now))
            << "a held file is never changed";
      }
      // The NT family records the file itself for the next start, and leaves no copy.
      EXPECT_EQ(f.plan.hold == Hold::kLocked && infected, RecordedForStartup(f.path));
      EXPECT_FALSE(testfs::Exists(f.path + ".tmp"));
    }
  }
}

// A tree that takes the run a while: `count` clean images and a few with variant A.
std::vector<FileSpec> LargeTree(int count, int infectedEvery) {
  std::vector<FileSpec> specs;
  for (int i = 0; i < count; ++i) {
    const bool infected = i % infectedEvery == infectedEvery / 2;
    specs.push_back({"f" + std::to_string(1000 + i) + ".exe",
                     infected ? SampleKind::kVariantA : SampleKind::kCleanImage});
  }
  return specs;
}

int InfectedCount(const Tree& tree) {
  int n = 0;
  for (const PlantedFile& f : tree.files()) n += f.plan.kind == SampleKind::kVariantA ? 1 : 0;
  return n;
}

// True once the status line names a file of the tree: the shell restart is over, the walk
// is under way.
bool Walking(HWND main, const Tree& tree) {
  return StatusLine(main).rfind(tree.root() + "\\", 0) == 0;
}

TEST(ScanDialog, ASecondPressDuringARunStartsNothing) {
  Tree tree(LargeTree(4000, 250));
  ASSERT_TRUE(tree.ok());
  CCleanDlg dlg;
  SetTarget(dlg, tree.root());
  ControlLog log(dlg);
  std::vector<Row> rows;
  ClosingBox box;
  HWND second = nullptr;
  RunDialog(dlg, [&](HWND main) {
    EnableScan(main);
    HWND scan = Button(main, IDOK);
    Click(scan);
    // During the shell restart and again during the walk: the button, Enter, the command.
    auto pressAgain = [&] {
      Click(scan);
      PostMessageA(FocusOf(main), WM_KEYDOWN, VK_RETURN, 0x001C0001);
      PostMessageA(FocusOf(main), WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC01C0001u));
      PostMessageA(main, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(scan));
    };
    EXPECT_TRUE(WaitUntil([&] { return RunButtonsDisabled(main); }, 5000));
    pressAgain();
    EXPECT_TRUE(WaitUntil([&] { return Walking(main, tree); }, 20000));
    EXPECT_TRUE(RunButtonsDisabled(main)) << "during the walk";
    pressAgain();
    Sleep(200);  // the dialog's thread carries out the presses meanwhile
    EXPECT_TRUE(dlg.IsScanRunning() && RunButtonsDisabled(main))
        << "the run was over before the second press: the tree is too small for this machine";
    box = AnswerClosingBox(main, 60000);
    second = WaitForDialog("Information", 2000);
    if (second != nullptr) WindowDriver::Press(second, IDOK);
    rows = Rows(dlg);
    Leave(main);
  });
  EXPECT_EQ(kRestartNeeded, box.text);
  EXPECT_EQ(nullptr, second) << "a second run's closing box";
  EXPECT_EQ(1u, log.Count("status:Scan files"));
  EXPECT_EQ(size_t(2 * InfectedCount(tree)), rows.size()) << "the rows of one run";
  EXPECT_EQ(InfectedCount(tree), dlg.m_nFound);
}

// The text of the item that the browser's tree has selected.
std::string SelectedItemText(HWND tree) {
  const LRESULT item = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
  char text[MAX_PATH] = "";
  TVITEMA tv = {};
  tv.mask = TVIF_TEXT;
  tv.hItem = reinterpret_cast<HTREEITEM>(item);
  tv.pszText = text;
  tv.cchTextMax = sizeof text;
  if (item != 0) SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
  return text;
}

// Chooses `folder` in the browser and accepts it: typed where it has an edit box, otherwise
// (Wine's) selected in the tree, again until the tree shows it, since the browser may still
// be selecting its own start folder when it first appears.
void ChooseFolder(HWND browser, const std::string& folder) {
  if (HWND edit = FindWindowExA(browser, nullptr, "Edit", nullptr)) {
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.c_str()));
  } else {
    HWND tree = FindWindowExA(browser, nullptr, "SysTreeView32", nullptr);
    const std::string name = folder.substr(folder.rfind('\\') + 1);
    WaitUntil(
        [&] {
          SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(folder.c_str()));
          Sleep(100);
          return lstrcmpiA(SelectedItemText(tree).c_str(), name.c_str()) == 0;
        },
        5000);
  }
  Sleep(100);
  WindowDriver::Press(browser, IDOK);
  WaitUntil([&] { return IsGone(browser); });
}

TEST(ScanDialog, TwoRunsChosenInTheBrowserKeepTheFirstRowsBelow) {
  Tree first({{"first.exe", SampleKind::kVariantA}});
  Tree second({{"second.exe", SampleKind::kVariantB}});
  ASSERT_TRUE(first.ok() && second.ok());
  CCleanDlg dlg;
  std::vector<Row> rows;
  std::vector<std::string> closing;
  int found = -1;
  RunDialog(dlg, [&](HWND main) {
    for (const Tree* tree : {&first, &second}) {
      Click(Button(main, IDC_SELECT_TARGET));
      HWND browser = nullptr;
      WaitUntil([&] {
        for (HWND w : OwnDialogs())
          if (w != main && FindWindowExA(w, nullptr, "SysTreeView32", nullptr)) browser = w;
        return browser != nullptr;
      });
      ASSERT_NE(nullptr, browser) << "no folder browser";
      ChooseFolder(browser, tree->root());
      ASSERT_TRUE(
          WaitUntil([&] { return lstrcmpiA(dlg.m_szTargetPath, tree->root().c_str()) == 0; }, 3000))
          << "chose " << tree->root() << ", target is " << dlg.m_szTargetPath;
      ASSERT_TRUE(WaitUntil([&] { return Enabled(Button(main, IDOK)); }, 3000));
      Click(Button(main, IDOK));
      closing.push_back(AnswerClosingBox(main, 60000).text);
    }
    rows = Rows(dlg);
    found = dlg.m_nFound;
    EndRestartedShells();  // a restarted shell's window could stand over the dialog
    EXPECT_TRUE(SaveScreenshot(main, "scan-dialog"));
    Leave(main);
  });
  const std::string a = first.root() + "\\first.exe", b = second.root() + "\\second.exe";
  const std::vector<Row> want = {{b, kInfectedB}, {b, kCleaned}, {a, kInfectedA}, {a, kCleaned}};
  EXPECT_EQ(want, rows);
  EXPECT_EQ(1, found) << "the count starts again with every run";
  EXPECT_EQ(std::vector<std::string>({kRestartNeeded, kRestartNeeded}), closing);
}

// The keyboard through a run started with Enter on Scan: the focus leaves the disabled button
// for a control that takes keys, Escape asks the exit question (No: the run goes on), and the
// focus is back on Scan at the end. Also run under the 95/98/Me family.
TEST(ScanKeyboard, EscapeAsksDuringARunAndTheFocusComesBack) {
  Tree tree(LargeTree(5000, 1000));
  ASSERT_TRUE(tree.ok());
  CCleanDlg dlg;
  SetTarget(dlg, tree.root());
  std::vector<Row> rows;
  ClosingBox box;
  std::string question;
  RunDialog(dlg, [&](HWND main) {
    EXPECT_EQ(REPORTED_PLATFORM, dlg.m_nPlatform);
    HWND scan = Button(main, IDOK);
    EnableScan(main);
    SendMessageA(main, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(scan), TRUE);
    ASSERT_EQ(scan, FocusOf(main));
    PostMessageA(scan, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageA(scan, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC01C0001u));
    ASSERT_TRUE(WaitUntil([&] { return RunButtonsDisabled(main); }, 5000))
        << "Enter did not start a run";

    HWND focus = FocusOf(main);
    ASSERT_NE(nullptr, focus) << "no control has the focus";
    EXPECT_TRUE(Enabled(focus));
    EXPECT_EQ(GetDlgItem(main, IDC_RESULTS), focus);
    EXPECT_TRUE(WaitUntil([&] { return Walking(main, tree); }, 20000));
    EXPECT_TRUE(RunButtonsDisabled(main));

    PostMessageA(FocusOf(main), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    PostMessageA(FocusOf(main), WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0010001u));
    if (HWND ask = WaitForDialog("Information", 5000)) {
      question = WindowDriver::MessageText(ask);
      EXPECT_TRUE(dlg.IsScanRunning() && RunButtonsDisabled(main))
          << "the run was over before Escape: the tree is too small for this machine";
      WindowDriver::Press(ask, IDNO);
      WaitUntil([&] { return IsGone(ask); });
    }
    box = AnswerClosingBox(main, 60000);
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(main) == scan; }, 3000))
        << "the focus is on " << FocusOf(main);
    rows = Rows(dlg);
    Leave(main);
  });
  EXPECT_EQ(kExitQuestion, question);
  EXPECT_EQ(kRestartNeeded, box.text) << "the run went on to its end";
  EXPECT_EQ(size_t(2 * InfectedCount(tree)), rows.size());
  EXPECT_EQ(InfectedCount(tree), dlg.m_nFound);
}

// Exit during a run: the dialog ends promptly, the run's thread lets go of it without showing
// anything more, and no infected file is left half repaired.
TEST(ScanDialog, ExitDuringARunEndsPromptlyAndCutsNoFileShort) {
  Tree tree(LargeTree(2000, 4));
  ASSERT_TRUE(tree.ok());
  const LONG threadsBefore = CWinThread::GetObjectCount();
  CCleanDlg dlg;
  SetTarget(dlg, tree.root());
  ControlLog log(dlg);
  std::atomic<DWORD> answeredAt{0};
  std::string question;
  RunDialog(dlg, [&](HWND main) {
    EnableScan(main);
    log.Clear();
    Click(Button(main, IDOK));
    EXPECT_TRUE(WaitUntil(
        [&] { return Walking(main, tree) && dlg.m_lcResults.GetItemCount() >= 4; }, 30000));
    Click(Button(main, IDCANCEL));
    HWND box = WaitForDialog("Information", 5000);
    ASSERT_NE(nullptr, box);
    question = WindowDriver::MessageText(box);
    answeredAt = GetTickCount();
    WindowDriver::Press(box, IDYES);
  });
  const DWORD ended = GetTickCount();
  EXPECT_EQ(kExitQuestion, question);
  EXPECT_LT(ended - answeredAt.load(), 5000u)
      << "DoModal returned " << ended - answeredAt.load() << " ms after Yes";
  EXPECT_EQ(1, dlg.m_bStop.load());
  EXPECT_TRUE(WaitUntil([&] { return CWinThread::GetObjectCount() == threadsBefore; }, 5000))
      << "the run's thread is still there";
  HWND late = WaitForDialog("Information", 1500);
  EXPECT_EQ(nullptr, late) << "a closing box after the dialog ended: "
                           << (late ? WindowDriver::MessageText(late) : "");
  if (late) WindowDriver::Press(late, IDOK);
  EXPECT_EQ(0u, log.Count("status:System scan complete"));
  EXPECT_EQ(0u, log.Count("enable:1:1"));

  int repaired = 0, untouched = 0;
  for (const PlantedFile& f : tree.files()) {
    if (f.plan.kind != SampleKind::kVariantA) continue;
    std::vector<uint8_t> now;
    ASSERT_TRUE(testfs::ReadAll(f.path, &now));
    if (now == f.sample.bytes) {
      ++untouched;
    } else {
      EXPECT_EQ(-1, testfs::FirstDifference(f.sample.repaired, now))
          << f.plan.name << " is cut short";
      ++repaired;
    }
  }
  EXPECT_GT(untouched, 0) << "the walk did not stop";
  EXPECT_EQ(repaired, dlg.m_nFound) << "every repair counted, nothing counted unrepaired";
}

}  // namespace
