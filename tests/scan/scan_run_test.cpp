// A whole scan run over real folders, with engines whose verdicts each test chooses per file.
#include "scan/scan_run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "scan/platform_family.h"
#include "scan/result_rows.h"
#include "tests/scan/scan_fakes.h"
#include "tests/scan/tree_files.h"
#include "tests/support/test_files.h"

namespace {

using scanfakes::FakeScanView;
using scanfakes::Row;
using scantree::Join;

const std::string kRowA = "infected Win32.Quelder.A@mm";
const std::string kRowB = "infected Win32.Quelder.B@mm";

// Verdicts by path; a file not named (the repaired copy of a locked file) gets `g_copyVerdict`.
// A variant an engine has cleaned is gone from the file: that engine finds nothing there next.
struct Verdicts {
  ScanVerdict a = VERDICT_NOT_INFECTED;
  ScanVerdict b = VERDICT_NOT_INFECTED;
};
std::map<std::string, Verdicts> g_verdicts;
ScanVerdict g_copyVerdict = VERDICT_CLEANED;
std::vector<std::string> g_engineCalls;  // "A:path" or "B:path", in calling order

ScanVerdict Answer(char engine, const char* path) {
  g_engineCalls.push_back(std::string(1, engine) + ":" + path);
  const auto it = g_verdicts.find(path);
  if (it == g_verdicts.end()) return g_copyVerdict;
  ScanVerdict& verdict = engine == 'A' ? it->second.a : it->second.b;
  const ScanVerdict answer = verdict;
  if (answer == VERDICT_CLEANED) verdict = VERDICT_NOT_INFECTED;
  return answer;
}
ScanVerdict CleanA(CEngineFile& file) { return Answer('A', file.Path()); }
ScanVerdict CleanB(CEngineFile& file) { return Answer('B', file.Path()); }

std::vector<short> g_recordPlatforms;
CReplacementRecord* NewRecordFor(short platform) {
  g_recordPlatforms.push_back(platform);
  return scanfakes::NewFakeRecord(platform);
}

class ScanRun : public ::testing::Test {
 protected:
  void SetUp() override {
    g_verdicts.clear();
    g_copyVerdict = VERDICT_CLEANED;
    g_engineCalls.clear();
    g_recordPlatforms.clear();
    scanfakes::ResetEngines();
    scanfakes::g_restartView = &view_;
  }
  void TearDown() override { scanfakes::g_restartView = nullptr; }

  // A file of the tree with the verdicts both engines give it.
  std::string Planted(const std::string& name, ScanVerdict a, ScanVerdict b) {
    const std::string path = Join(dir_.path(), name);
    EXPECT_TRUE(tree_.File(path)) << path;
    g_verdicts[path] = {a, b};
    return path;
  }

  void Run(const std::string& target, short platform = PLATFORM_NT) {
    std::vector<char> buffer(target.begin(), target.end());
    buffer.push_back('\0');
    const ScanServices services = {{CleanA, CleanB}, scanfakes::FakeRestartShell, NewRecordFor};
    CScanRun run(view_, stop_, services);
    EXPECT_EQ(run.Run(buffer.data(), platform), 1u);
  }

  testfs::TempDir dir_;
  scantree::Tree tree_;
  FakeScanView view_;
  std::atomic<int> stop_{0};
};

TEST_F(ScanRun, StepsInOrder) {
  const std::string clean = Planted("clean.exe", VERDICT_NOT_INFECTED, VERDICT_NOT_INFECTED);
  const std::string infected = Planted("infected.exe", VERDICT_CLEANED, VERDICT_NOT_INFECTED);
  std::vector<std::string> files;
  scantree::ExpectedFiles(dir_.path(), &files);
  ASSERT_EQ(files.size(), 2u);

  Run(dir_.path());

  // The restart comes first: the buttons are already off from the press of Scan, and are
  // turned off once more once the run has begun.
  std::vector<std::string> expected = {"restart", "begin", "status:Scan files", "enable:0"};
  for (const std::string& f : files) {
    expected.push_back("file:" + f);
    if (f == infected) {
      expected.push_back("count");
      expected.push_back("row:" + f + "|cleaned");
      expected.push_back("row:" + f + "|" + kRowA);
    }
  }
  expected.push_back("enable:1");
  expected.push_back("status:System scan complete");
  expected.push_back(
      "message:You need to restart your computer in order to complete the "
      "disinfection process.");
  EXPECT_EQ(view_.events, expected);
  EXPECT_EQ(g_recordPlatforms, std::vector<short>{PLATFORM_NT});
}

TEST_F(ScanRun, ClosingMessageFollowsTheCountNotTheRows) {
  // Columns: what the folder holds, the closing message.
  const struct {
    const char* what;
    std::vector<Verdicts> files;
    const char* message;
  } cases[] = {
      {"nothing", {}, kClosingNotFound},
      {"clean files", {{}, {}}, kClosingNotFound},
      {"only unreadable files", {{VERDICT_UNREADABLE, VERDICT_UNREADABLE}}, kClosingNotFound},
      {"a repair that failed",
       {{}, {VERDICT_CLEAN_FAILED, VERDICT_NOT_INFECTED}},
       kClosingRestartNeeded},
      {"a locked file whose copy fails",
       {{VERDICT_NOT_INFECTED, VERDICT_LOCKED}},
       kClosingRestartNeeded},
  };
  for (const auto& c : cases) {
    testfs::TempDir dir;
    scantree::Tree tree;
    g_verdicts.clear();
    g_copyVerdict = VERDICT_CLEAN_FAILED;
    for (size_t i = 0; i < c.files.size(); ++i) {
      const std::string path = Join(dir.path(), "f" + std::to_string(i));
      ASSERT_TRUE(tree.File(path));
      g_verdicts[path] = c.files[i];
    }
    view_ = FakeScanView();
    Run(dir.path());
    EXPECT_EQ(view_.messages, std::vector<std::string>{c.message}) << c.what;
    EXPECT_EQ(view_.statusTexts.back(), kStatusLineComplete) << c.what;
  }
}

// One file, every pair of verdicts that leads somewhere different. After a check that
// repaired the file in place it is checked again, and each check adds its rows.
TEST_F(ScanRun, VerdictPairsGiveTheirRowsAndCount) {
  const std::string S = "will be cleaned at startup";
  const std::string F = "unable to clean";
  const std::string R = "unable to read file";
  const std::string C = "cleaned";
  // Columns: variant A's verdict, variant B's, what the copy's repair gives, whether the
  // replacement is recorded, how often B examines the file, rows in order of adding, findings.
  const struct {
    ScanVerdict a, b, copy;
    bool recordOk;
    int callsB;
    std::vector<std::string> rows;
    int count;
  } cases[] = {
      {VERDICT_NOT_INFECTED, VERDICT_NOT_INFECTED, VERDICT_CLEANED, true, 1, {}, 0},
      // Both variants: A's repair ends the first check, the second repairs B, a third finds
      // the file clean.
      {VERDICT_CLEANED, VERDICT_CLEANED, VERDICT_CLEANED, true, 2, {C, kRowA, C, kRowB}, 2},
      {VERDICT_CLEANED, VERDICT_NOT_INFECTED, VERDICT_CLEANED, true, 1, {C, kRowA}, 1},
      {VERDICT_CLEANED, VERDICT_CLEAN_FAILED, VERDICT_CLEANED, true, 1, {C, kRowA, F, kRowB}, 2},
      {VERDICT_CLEAN_FAILED, VERDICT_CLEANED, VERDICT_CLEANED, true, 0, {F, kRowA}, 1},
      {VERDICT_NOT_INFECTED, VERDICT_CLEANED, VERDICT_CLEANED, true, 2, {C, kRowB}, 1},
      {VERDICT_NOT_INFECTED, VERDICT_CLEAN_FAILED, VERDICT_CLEANED, true, 1, {F, kRowB}, 1},
      {VERDICT_UNREADABLE, VERDICT_UNREADABLE, VERDICT_CLEANED, true, 1, {R, R}, 0},
      {VERDICT_UNREADABLE, VERDICT_CLEANED, VERDICT_CLEANED, true, 2, {R, C, kRowB, R}, 1},
      {VERDICT_LOCKED, VERDICT_NOT_INFECTED, VERDICT_CLEANED, true, 1, {S, kRowA}, 1},
      {VERDICT_LOCKED, VERDICT_CLEANED, VERDICT_CLEANED, true, 1, {S, kRowA, C, kRowB}, 2},
      {VERDICT_NOT_INFECTED, VERDICT_LOCKED, VERDICT_CLEANED, true, 1, {S, kRowB}, 1},
      {VERDICT_LOCKED, VERDICT_LOCKED, VERDICT_CLEANED, true, 1, {S, kRowA, S, kRowB}, 2},
      // A locked file counts whatever its cleaning achieves.
      {VERDICT_LOCKED, VERDICT_NOT_INFECTED, VERDICT_CLEAN_FAILED, true, 1, {F, kRowA}, 1},
      {VERDICT_LOCKED, VERDICT_NOT_INFECTED, VERDICT_CLEANED, false, 1, {F, kRowA}, 1},
      {VERDICT_LOCKED, VERDICT_LOCKED, VERDICT_CLEANED, false, 1, {F, kRowA, F, kRowB}, 2},
      // A value no engine gives is "not infected", and variant B still examines the file.
      {static_cast<ScanVerdict>(3), VERDICT_CLEANED, VERDICT_CLEANED, true, 2, {C, kRowB}, 1},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(VerdictName(c.a)) + "/" + VerdictName(c.b) + " copy " +
                             VerdictName(c.copy) + (c.recordOk ? "" : " record fails");
    testfs::TempDir dir;
    scantree::Tree tree;
    const std::string path = Join(dir.path(), "file.exe");
    ASSERT_TRUE(tree.File(path));
    g_verdicts.clear();
    g_verdicts[path] = {c.a, c.b};
    g_copyVerdict = c.copy;
    g_engineCalls.clear();
    scanfakes::g_recordLog = scanfakes::RecordLog();
    scanfakes::g_recordLog.succeed = c.recordOk;
    view_ = FakeScanView();

    Run(dir.path());

    std::vector<Row> expected;
    for (const std::string& status : c.rows) expected.push_back({path, status});
    EXPECT_EQ(view_.rows, expected) << name;
    EXPECT_EQ(view_.Findings(), c.count) << name;
    int callsB = 0;
    for (const std::string& call : g_engineCalls) callsB += call == "B:" + path ? 1 : 0;
    EXPECT_EQ(callsB, c.callsB) << name;
    // Two locked variants share one copy and one record.
    const bool deferred = c.a == VERDICT_LOCKED || c.b == VERDICT_LOCKED;
    const size_t records = deferred && c.copy == VERDICT_CLEANED ? 1u : 0u;
    EXPECT_EQ(scanfakes::g_recordLog.calls.size(), records) << name;
    // A copy is left only beside a replacement that was recorded.
    EXPECT_EQ(testfs::Exists(path + ".tmp"), records == 1 && c.recordOk) << name;
  }
}

// A file that is "repaired" at every check (a hostile one, or a failing disk): checked at
// most kMostRepairRounds times with the repairing engines, then once by a look, whose
// finding stays in the file.
ScanVerdict AlwaysCleaned(CEngineFile&) { return VERDICT_CLEANED; }
ScanVerdict LookFindsIt(CEngineFile&) { return VERDICT_CLEAN_FAILED; }
ScanVerdict LookFindsNothing(CEngineFile&) { return VERDICT_NOT_INFECTED; }

TEST_F(ScanRun, RepairsAreBoundedAndWhatALookStillFindsIsUnableToClean) {
  const std::string path = Planted("again.exe", VERDICT_NOT_INFECTED, VERDICT_NOT_INFECTED);
  std::vector<char> buffer(dir_.path().begin(), dir_.path().end());
  buffer.push_back('\0');
  ScanServices services = {{AlwaysCleaned, CleanB}, nullptr, nullptr};
  services.looking = {LookFindsIt, LookFindsNothing};
  CScanRun run(view_, stop_, services);
  run.Run(buffer.data(), PLATFORM_NT);
  std::vector<Row> expected;
  for (int round = 0; round < kMostRepairRounds; ++round) {
    expected.push_back({path, "cleaned"});
    expected.push_back({path, kRowA});
  }
  expected.push_back({path, "unable to clean"});
  expected.push_back({path, kRowA});
  EXPECT_EQ(view_.rows, expected);
  EXPECT_EQ(view_.Findings(), kMostRepairRounds + 1);
}

TEST_F(ScanRun, RowsOfALaterFileStandAbove) {
  const std::string first = Planted("first.exe", VERDICT_CLEANED, VERDICT_NOT_INFECTED);
  const std::string second = Planted("second.exe", VERDICT_NOT_INFECTED, VERDICT_CLEAN_FAILED);
  std::vector<std::string> files;
  scantree::ExpectedFiles(dir_.path(), &files);
  ASSERT_EQ(files.size(), 2u);
  Run(dir_.path());

  const std::string& older = files[0];
  const std::string& newer = files[1];
  // Each file's variant row above its outcome, the newer file's pair on top.
  std::vector<Row> expected;
  for (const std::string& p : {newer, older}) {
    const bool isFirst = p == first;
    expected.push_back({p, isFirst ? kRowA : kRowB});
    expected.push_back({p, isFirst ? "cleaned" : "unable to clean"});
  }
  EXPECT_EQ(view_.RowsFromTop(), expected);
  EXPECT_EQ(view_.Findings(), 2);
}

// The stop flag is raised while the n-th file is under examination: that file is finished,
// no other file is looked at, and the window is left alone from then on.
TEST_F(ScanRun, StopFlagEndsTheWalkAndSkipsTheClosingSteps) {
  const std::string sub = Join(dir_.path(), "sub");
  ASSERT_TRUE(tree_.Dir(sub));
  for (const char* name : {"a", "b"}) {
    const std::string path = Join(sub, name);
    ASSERT_TRUE(tree_.File(path));
    g_verdicts[path] = {VERDICT_NOT_INFECTED, VERDICT_CLEANED};
  }
  Planted("c", VERDICT_NOT_INFECTED, VERDICT_CLEANED);
  Planted("d", VERDICT_NOT_INFECTED, VERDICT_CLEANED);
  std::vector<std::string> files;
  scantree::ExpectedFiles(dir_.path(), &files);
  ASSERT_EQ(files.size(), 4u);

  for (int n = 1; n <= 4; ++n) {
    for (const std::string& f : files) g_verdicts[f] = {VERDICT_NOT_INFECTED, VERDICT_CLEANED};
    view_ = FakeScanView();
    stop_.store(0);
    view_.stop = &stop_;
    view_.stopAtFile = n;
    g_engineCalls.clear();
    Run(dir_.path());

    std::vector<std::string> shown;
    for (const std::string& e : view_.events) {
      if (e.rfind("file:", 0) == 0) shown.push_back(e.substr(5));
    }
    EXPECT_EQ(shown, std::vector<std::string>(files.begin(), files.begin() + n)) << n;
    // The last file shown was examined by both engines and got its rows.
    const std::string& last = files[static_cast<size_t>(n - 1)];
    EXPECT_EQ(g_engineCalls.back(), "B:" + last) << n;
    EXPECT_EQ(view_.RowsOf(last), (std::vector<Row>{{last, "cleaned"}, {last, kRowB}})) << n;
    EXPECT_EQ(view_.Findings(), n) << n;
    EXPECT_EQ(view_.events.back(), "row:" + last + "|" + kRowB) << n;
    EXPECT_EQ(view_.CountEvents("enable:1"), 0) << n;
    EXPECT_TRUE(view_.messages.empty()) << n;
    EXPECT_EQ(view_.statusTexts.back(), last) << n;
  }
}

TEST_F(ScanRun, FlagRaisedBeforeTheRunExaminesNothing) {
  Planted("a", VERDICT_CLEANED, VERDICT_NOT_INFECTED);
  stop_.store(1);
  Run(dir_.path());
  EXPECT_EQ(view_.CountEvents("file:"), 0);
  EXPECT_TRUE(g_engineCalls.empty());
  EXPECT_EQ(view_.CountEvents("enable:1"), 0);
  EXPECT_TRUE(view_.messages.empty());
}

TEST_F(ScanRun, WithoutARecorderALockedFileCannotBeCleaned) {
  const std::string path = Planted("locked.exe", VERDICT_LOCKED, VERDICT_NOT_INFECTED);
  std::vector<char> buffer(dir_.path().begin(), dir_.path().end());
  buffer.push_back('\0');
  const ScanServices services = {{CleanA, CleanB}, nullptr, nullptr};
  CScanRun run(view_, stop_, services);
  EXPECT_EQ(run.Run(buffer.data(), PLATFORM_OTHER), 1u);
  EXPECT_EQ(view_.rows, (std::vector<Row>{{path, "unable to clean"}, {path, kRowA}}));
  EXPECT_EQ(view_.Findings(), 1);
  EXPECT_FALSE(testfs::Exists(path + ".tmp"));
  EXPECT_EQ(view_.CountEvents("restart"), 0);
}

// A file whose full path does not fit is examined through the short form of its folder's
// path, where the system has one; otherwise it is named in a row, but is not a finding.
TEST_F(ScanRun, TooLongPathGoesThroughTheShortFolderOrGivesARow) {
  const std::string base = tree_.DirOfLength(dir_.path(), 240);
  if (base.empty()) GTEST_SKIP() << "the system refused a folder path of 240 characters";
  const std::string name(30, 'n');
  const std::string longFile = Join(base, name);
  if (!tree_.File(longFile)) GTEST_SKIP() << "the system refused a path of 271 characters";
  const std::string shortBase = scantree::ShortPath(base);
  const std::string through = shortBase.empty() ? "" : Join(shortBase, name);
  g_verdicts[longFile] = {VERDICT_CLEANED, VERDICT_CLEANED};
  if (!through.empty()) g_verdicts[through] = {VERDICT_CLEANED, VERDICT_CLEANED};
  Run(dir_.path());
  if (through.empty()) {
    EXPECT_EQ(view_.rows, (std::vector<Row>{{longFile, "unable to read file"}}));
    EXPECT_TRUE(g_engineCalls.empty());
    EXPECT_EQ(view_.messages, std::vector<std::string>{kClosingNotFound});
  } else {
    ASSERT_LT(through.size(), kWalkPathSize);
    EXPECT_EQ(view_.rows,
              (std::vector<Row>{
                  {through, "cleaned"}, {through, kRowA}, {through, "cleaned"}, {through, kRowB}}));
  }
}

// A folder that cannot be listed (here, one gone before the run) gets a row, and its files
// are no finding.
TEST_F(ScanRun, AFolderThatCannotBeListedGetsARow) {
  const std::string gone = Join(dir_.path(), "gone");
  Run(gone);
  EXPECT_EQ(view_.rows, (std::vector<Row>{{gone, "unable to read file"}}));
  EXPECT_EQ(view_.messages, std::vector<std::string>{kClosingNotFound});
}

}  // namespace
