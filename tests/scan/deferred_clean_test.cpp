// The cleaning of locked files at the next start, on real files: the copy, the repair of the
// copy, the one record, and what is left behind when any of it fails.
#include "scan/deferred_clean.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engines/variant_a/variant_a_engine.h"
#include "engines/variant_b/variant_b_engine.h"
#include "platform/win32_api.h"
#include "tests/scan/scan_fakes.h"
#include "tests/scan/tree_files.h"
#include "tests/support/sample_files.h"
#include "tests/support/test_files.h"

namespace {

using scanfakes::g_engineA;
using scanfakes::g_engineB;
using scanfakes::g_recordLog;
using scanfakes::Row;
using testpe::SampleKind;

const std::string kStartup = "will be cleaned at startup";
const std::string kFailed = "unable to clean";
const std::string kRowA = "infected Win32.Quelder.A@mm";
const std::string kRowB = "infected Win32.Quelder.B@mm";

// Every engine call on a copy, "A:path" or "B:path", in order.
std::vector<std::string> g_order;

ScanVerdict RealA(CEngineFile& file) {
  g_order.push_back(std::string("A:") + file.Path());
  return CleanFileA(file);
}
ScanVerdict RealB(CEngineFile& file) {
  g_order.push_back(std::string("B:") + file.Path());
  return CleanFileB(file);
}

// Stand-in repairs that leave their letter at the end of the copy, so that the record's
// view of the copy shows which repairs it went through; their verdicts come from here.
ScanVerdict g_markVerdictA = VERDICT_CLEANED;
ScanVerdict g_markVerdictB = VERDICT_CLEANED;
ScanVerdict Mark(char letter, ScanVerdict verdict, CEngineFile& file) {
  const char* path = file.Path();
  g_order.push_back(std::string(1, letter) + ":" + path);
  std::vector<uint8_t> bytes;
  if (testfs::ReadAll(path, &bytes)) {
    bytes.push_back(static_cast<uint8_t>(letter));
    testfs::WriteAll(path, bytes);
  }
  return verdict;
}
ScanVerdict MarkA(CEngineFile& file) { return Mark('A', g_markVerdictA, file); }
ScanVerdict MarkB(CEngineFile& file) { return Mark('B', g_markVerdictB, file); }

std::vector<uint8_t> Bytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  testfs::ReadAll(path, &bytes);
  return bytes;
}

std::vector<uint8_t> Plus(std::vector<uint8_t> bytes, const std::string& letters) {
  bytes.insert(bytes.end(), letters.begin(), letters.end());
  return bytes;
}

class DeferredClean : public ::testing::Test {
 protected:
  void SetUp() override {
    scanfakes::ResetEngines();
    g_order.clear();
    g_markVerdictA = g_markVerdictB = VERDICT_CLEANED;
    g_engineA.onOther = RealA;
    g_engineB.onOther = RealB;
    path_ = dir_.File("locked.exe");
    copy_ = path_ + ".tmp";
    Script(path_);
  }
  // The engines answer "locked" for the file itself; the copy goes to their `onOther`.
  static void Script(const std::string& path) {
    g_engineA.original = g_engineB.original = path;
    g_engineA.verdict = g_engineB.verdict = VERDICT_LOCKED;
  }
  void TearDown() override {
    for (const std::string& p : {path_, copy_})
      SetFileAttributesA(p.c_str(), FILE_ATTRIBUTE_NORMAL);
  }

  // The next case of a table: no file, no copy, fresh fakes.
  void Fresh() {
    TearDown();
    DeleteFileA(path_.c_str());
    DeleteFileA(copy_.c_str());
    SetUp();
    view_ = scanfakes::FakeScanView();
  }

  void Plant(SampleKind kind) { ASSERT_TRUE(testpe::WriteSampleFile(path_, kind, &sample_)); }

  int Schedule(std::vector<VirusVariant> variants, bool withRecord = true) {
    scanfakes::FakeRecord record;
    const ScanEngines engines = scanfakes::FakeEngines();  // the cleaner keeps a reference
    CDeferredCleaner cleaner(engines, withRecord ? &record : nullptr, view_);
    CPathEngineFile file(path_.c_str());
    return cleaner.Schedule(file, variants.data(), static_cast<int>(variants.size()));
  }

  std::vector<Row> RowsOf(const std::vector<std::string>& statuses) const {
    std::vector<Row> rows;
    for (const std::string& s : statuses) rows.push_back({path_, s});
    return rows;
  }

  testfs::TempDir dir_;
  std::string path_, copy_;
  testpe::SampleFile sample_;
  scanfakes::FakeScanView view_;
};

TEST_F(DeferredClean, CopyIsRepairedAndRecordedOnceAndTheFileIsLeftAlone) {
  // Columns: sample, variant, whether a stale copy already stands under the copy's name.
  const struct {
    SampleKind kind;
    VirusVariant variant;
    bool stale;
  } cases[] = {
      {SampleKind::kVariantA, VARIANT_A, false},
      {SampleKind::kVariantB, VARIANT_B, false},
      {SampleKind::kVariantA, VARIANT_A, true},
  };
  for (const auto& c : cases) {
    const std::string name =
        std::string(testpe::SampleKindName(c.kind)) + (c.stale ? " stale" : "");
    Fresh();
    Plant(c.kind);
    if (c.stale) {
      ASSERT_TRUE(testfs::WriteAll(copy_, {'o', 'l', 'd'}));
    }

    EXPECT_EQ(Schedule({c.variant}), 1) << name;

    EXPECT_EQ(view_.rows, RowsOf({kStartup, c.variant == VARIANT_A ? kRowA : kRowB})) << name;
    EXPECT_EQ(g_recordLog.calls, (std::vector<Row>{{path_, copy_}})) << name;
    ASSERT_EQ(g_recordLog.copyBytes.size(), 1u) << name;
    EXPECT_EQ(testfs::FirstDifference(g_recordLog.copyBytes[0], sample_.repaired), -1) << name;
    EXPECT_EQ(testfs::FirstDifference(Bytes(copy_), sample_.repaired), -1) << name;
    EXPECT_EQ(testfs::FirstDifference(Bytes(path_), sample_.bytes), -1) << name;
    EXPECT_EQ(g_order, std::vector<std::string>{(c.variant == VARIANT_A ? "A:" : "B:") + copy_})
        << name;
  }
}

TEST_F(DeferredClean, FailureLeavesNoCopyAndTheFileAsItWas) {
  // Columns: what goes wrong, the stand-in repair's verdict on the copy, whether the record
  // accepts, whether there is a recorder, the original's attributes, whether the record is asked.
  const struct {
    const char* what;
    ScanVerdict repair;
    bool recordOk, hasRecorder;
    DWORD attributes;
    bool asked;
  } cases[] = {
      {"record refused", VERDICT_CLEANED, false, true, FILE_ATTRIBUTE_NORMAL, true},
      {"record refused, read-only hidden copy", VERDICT_CLEANED, false, true,
       FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, true},
      {"no recorder for the platform", VERDICT_CLEANED, true, false, FILE_ATTRIBUTE_NORMAL, false},
      {"no recorder, read-only copy", VERDICT_CLEANED, true, false, FILE_ATTRIBUTE_READONLY, false},
      {"repair of the copy fails", VERDICT_CLEAN_FAILED, true, true, FILE_ATTRIBUTE_NORMAL, false},
      {"variant not found in the copy", VERDICT_NOT_INFECTED, true, true, FILE_ATTRIBUTE_NORMAL,
       false},
      {"copy unreadable", VERDICT_UNREADABLE, true, true, FILE_ATTRIBUTE_NORMAL, false},
      {"copy locked", VERDICT_LOCKED, true, true, FILE_ATTRIBUTE_READONLY, false},
  };
  for (const auto& c : cases) {
    Fresh();
    Plant(SampleKind::kVariantA);
    // The stand-in repair leaves the copy's attributes, taken from the file, as they are.
    g_engineA.onOther = MarkA;
    g_markVerdictA = c.repair;
    g_recordLog.succeed = c.recordOk;
    ASSERT_TRUE(testfs::SetTestAttributes(path_, c.attributes)) << c.what;

    EXPECT_EQ(Schedule({VARIANT_A}, c.hasRecorder), 0) << c.what;

    EXPECT_EQ(view_.rows, RowsOf({kFailed, kRowA})) << c.what;
    EXPECT_FALSE(testfs::Exists(copy_)) << c.what;
    EXPECT_EQ(g_recordLog.calls.size(), c.asked ? 1u : 0u) << c.what;
    // Where nothing can be recorded, no copy is made or repaired at all.
    EXPECT_EQ(g_order,
              c.hasRecorder ? std::vector<std::string>{"A:" + copy_} : std::vector<std::string>{})
        << c.what;
    EXPECT_EQ(testfs::FirstDifference(Bytes(path_), sample_.bytes), -1) << c.what;
    // Read-only is the attribute both builds keep (the native layer has no hidden one).
    const DWORD kept = c.attributes & FILE_ATTRIBUTE_READONLY;
    EXPECT_EQ(GetFileAttributesA(path_.c_str()) & kept, kept) << c.what;
    EXPECT_EQ(view_.Findings(), 0) << c.what << ": the caller counts the finding, not the cleaning";
  }
}

TEST_F(DeferredClean, BothVariantsRepairOneCopyAThenBAndRecordOnce) {
  Plant(SampleKind::kBothVariants);
  EXPECT_EQ(Schedule({VARIANT_A, VARIANT_B}), 1);
  EXPECT_EQ(g_order, (std::vector<std::string>{"A:" + copy_, "B:" + copy_}));
  EXPECT_EQ(g_recordLog.calls, (std::vector<Row>{{path_, copy_}}));
  ASSERT_EQ(g_recordLog.copyBytes.size(), 1u);
  EXPECT_EQ(testfs::FirstDifference(g_recordLog.copyBytes[0], sample_.repaired), -1);
  EXPECT_EQ(testfs::FirstDifference(Bytes(path_), sample_.bytes), -1);
  EXPECT_EQ(view_.rows, RowsOf({kStartup, kRowA, kStartup, kRowB}));
}

// When one repair fails on the copy, a fresh copy is repaired of the variants that passed and
// that one is recorded; the failed variant is reported as not cleaned.
TEST_F(DeferredClean, OneVariantFailingOnTheCopyIsDroppedFromAFreshCopy) {
  // Columns: the repairs' verdicts on the copy, whether the record accepts, the result, the
  // repairs in order, the copy as the record saw it (letters of the repairs after the file's
  // bytes; "-" when not asked), the rows.
  const struct {
    ScanVerdict a, b;
    bool recordOk;
    int result;
    std::string order, recorded;
    std::vector<std::string> rows;
  } cases[] = {
      {VERDICT_CLEANED,
       VERDICT_CLEAN_FAILED,
       true,
       1,
       "ABA",
       "A",
       {kStartup, kRowA, kFailed, kRowB}},
      {VERDICT_CLEAN_FAILED,
       VERDICT_CLEANED,
       true,
       1,
       "ABB",
       "B",
       {kFailed, kRowA, kStartup, kRowB}},
      {VERDICT_CLEAN_FAILED,
       VERDICT_NOT_INFECTED,
       true,
       0,
       "AB",
       "-",
       {kFailed, kRowA, kFailed, kRowB}},
      // Both repaired, nothing recorded: a copy of one variant would be refused the same way.
      {VERDICT_CLEANED, VERDICT_CLEANED, false, 0, "AB", "AB", {kFailed, kRowA, kFailed, kRowB}},
  };
  for (const auto& c : cases) {
    const std::string name = std::string(VerdictName(c.a)) + "/" + VerdictName(c.b) +
                             (c.recordOk ? "" : " record refused");
    Fresh();
    Plant(SampleKind::kBothVariants);
    g_engineA.onOther = MarkA;
    g_engineB.onOther = MarkB;
    g_markVerdictA = c.a;
    g_markVerdictB = c.b;
    g_recordLog.succeed = c.recordOk;

    EXPECT_EQ(Schedule({VARIANT_A, VARIANT_B}), c.result) << name;

    std::string order;
    for (const std::string& call : g_order) {
      EXPECT_EQ(call.substr(2), copy_) << name;
      order += call[0];
    }
    EXPECT_EQ(order, c.order) << name;
    if (c.recorded == "-") {
      EXPECT_TRUE(g_recordLog.calls.empty()) << name;
    } else {
      ASSERT_EQ(g_recordLog.copyBytes.size(), 1u) << name;
      EXPECT_EQ(testfs::FirstDifference(g_recordLog.copyBytes[0], Plus(sample_.bytes, c.recorded)),
                -1)
          << name << ": the copy is taken afresh from the file";
    }
    EXPECT_EQ(testfs::Exists(copy_), c.result == 1) << name;
    EXPECT_EQ(view_.rows, RowsOf(c.rows)) << name;
    EXPECT_EQ(testfs::FirstDifference(Bytes(path_), sample_.bytes), -1) << name;
  }
}

// With the real repair of variant A on the copy, the replacement carries that repair only.
TEST_F(DeferredClean, VariantBFailingLeavesACopyRepairedOfA) {
  Plant(SampleKind::kBothVariants);
  g_engineB.onOther = MarkB;
  g_markVerdictB = VERDICT_CLEAN_FAILED;
  EXPECT_EQ(Schedule({VARIANT_A, VARIANT_B}), 1);
  ASSERT_EQ(g_recordLog.copyBytes.size(), 1u);
  EXPECT_EQ(testfs::FirstDifference(g_recordLog.copyBytes[0], sample_.afterOneCheck), -1);
  EXPECT_EQ(testfs::FirstDifference(Bytes(copy_), sample_.afterOneCheck), -1);
}

TEST_F(DeferredClean, CopyThatCannotBeMadeLeavesEverythingAsItWas) {
  // Columns: what stands in the way.
  enum class Obstacle { kDirectoryUnderTheName, kReadOnlyFileUnderTheName, kFileHeldExclusively };
  const struct {
    const char* what;
    Obstacle obstacle;
  } cases[] = {
      {"a folder under the copy's name", Obstacle::kDirectoryUnderTheName},
      {"a read-only file under the copy's name", Obstacle::kReadOnlyFileUnderTheName},
      {"the file held with no sharing", Obstacle::kFileHeldExclusively},
  };
  for (const auto& c : cases) {
    Fresh();
    Plant(SampleKind::kVariantA);
    scantree::Tree tree;
    HANDLE holder = INVALID_HANDLE_VALUE;
    const std::vector<uint8_t> foreign = {'m', 'i', 'n', 'e'};
    switch (c.obstacle) {
      case Obstacle::kDirectoryUnderTheName:
        ASSERT_TRUE(tree.Dir(copy_)) << c.what;
        break;
      case Obstacle::kReadOnlyFileUnderTheName:
        if (testfs::WineRunsAsRoot()) {
          std::printf("note: Wine runs as root here; a read-only file cannot stand in the way\n");
          continue;
        }
        ASSERT_TRUE(testfs::WriteAll(copy_, foreign)) << c.what;
        ASSERT_TRUE(SetFileAttributesA(copy_.c_str(), FILE_ATTRIBUTE_READONLY)) << c.what;
        break;
      case Obstacle::kFileHeldExclusively:
        holder = CreateFileA(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE) << c.what;
        break;
    }

    EXPECT_EQ(Schedule({VARIANT_A}), 0) << c.what;
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);

    EXPECT_EQ(view_.rows, RowsOf({kFailed, kRowA})) << c.what;
    EXPECT_TRUE(g_order.empty()) << c.what;
    EXPECT_TRUE(g_recordLog.calls.empty()) << c.what;
    EXPECT_EQ(testfs::FirstDifference(Bytes(path_), sample_.bytes), -1) << c.what;
    switch (c.obstacle) {
      case Obstacle::kDirectoryUnderTheName:
        EXPECT_NE(GetFileAttributesA(copy_.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u) << c.what;
        break;
      case Obstacle::kReadOnlyFileUnderTheName:
        // Not a copy of ours: it is neither replaced nor removed.
        EXPECT_EQ(testfs::FirstDifference(Bytes(copy_), foreign), -1) << c.what;
        SetFileAttributesA(copy_.c_str(), FILE_ATTRIBUTE_NORMAL);
        break;
      case Obstacle::kFileHeldExclusively:
        EXPECT_FALSE(testfs::Exists(copy_)) << c.what;
        break;
    }
  }
}

// A path of 256 characters ending in "_" is its own copy name by the rule; the copy goes
// under a free name beside it, and neither success nor failure touches the file.
TEST_F(DeferredClean, LongPathEndingInUnderscoreKeepsTheFile) {
  scantree::Tree tree;
  const std::string base = tree.DirOfLength(dir_.path(), 240);
  if (base.empty()) GTEST_SKIP() << "the system refused a folder path of 240 characters";
  path_ = scantree::Join(base, std::string(14, 'n') + "_");
  ASSERT_EQ(path_.size(), 256u);
  const std::string stem = path_.substr(0, 255);
  const std::vector<uint8_t> foreign = {'m', 'i', 'n', 'e'};

  // Columns: whether "~" is taken by another file, whether the record accepts, the copy name.
  const struct {
    bool tildeTaken, recordOk;
    std::string copy;
  } cases[] = {
      {false, true, stem + "~"},
      {false, false, stem + "~"},
      {true, true, stem + "0"},
  };
  for (const auto& c : cases) {
    const std::string name =
        std::string(c.tildeTaken ? "~ taken" : "~ free") + (c.recordOk ? "" : ", record refused");
    scanfakes::ResetEngines();
    g_order.clear();
    g_engineA.onOther = RealA;
    Script(path_);
    view_ = scanfakes::FakeScanView();
    ASSERT_TRUE(testpe::WriteSampleFile(path_, SampleKind::kVariantA, &sample_)) << name;
    if (c.tildeTaken) {
      ASSERT_TRUE(testfs::WriteAll(stem + "~", foreign)) << name;
    }
    g_recordLog.succeed = c.recordOk;

    EXPECT_EQ(Schedule({VARIANT_A}), c.recordOk ? 1 : 0) << name;

    EXPECT_EQ(testfs::FirstDifference(Bytes(path_), sample_.bytes), -1) << name;
    EXPECT_EQ(g_recordLog.calls, (std::vector<Row>{{path_, c.copy}})) << name;
    EXPECT_EQ(g_order, std::vector<std::string>{"A:" + c.copy}) << name;
    EXPECT_EQ(testfs::Exists(c.copy), c.recordOk) << name;
    if (c.tildeTaken) {
      EXPECT_EQ(testfs::FirstDifference(Bytes(stem + "~"), foreign), -1) << name;
    }
    EXPECT_EQ(view_.rows, RowsOf({c.recordOk ? kStartup : kFailed, kRowA})) << name;
    for (const std::string& p : {path_, stem + "~", stem + "0"}) DeleteFileA(p.c_str());
  }
}

}  // namespace
