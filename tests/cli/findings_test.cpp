// What the scanner does to infected and clean files: repair in place, report only, backups.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "tests/cli/run_scanner.h"
#include "tests/cli/scan_tree.h"
#include "tests/support/test_files.h"

namespace clitest {
namespace {

using testpe::SampleKind;

// Takes its argument by value, so the caller's lines keep their order. Sorting both sides lets a
// test compare findings without depending on the order in which files were finished.
std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A folder name of 100 characters: two of them put a file beyond the 259 characters of the
// engines' own path buffers.
const std::string kLongName(100, 'L');

// Plants a fresh tree for each test, because most runs here repair files in place, and remembers
// the state of each file in before_. Four of the six files are infected, and both.exe carries two
// variants, so a full scan gives five finding lines.
class ScannerFindingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scanned tree is a subfolder, which leaves room beside it in dir_ for backup folders that
    // the walk does not enter.
    root_ = dir_.path() + "/volume";
    ASSERT_TRUE(PlantTree(root_, {{"clean.exe", SampleKind::kCleanImage},
                                  {"notes.txt", SampleKind::kNotAnImage},
                                  {"sub/a.exe", SampleKind::kVariantA},
                                  {"sub/deeper/b.exe", SampleKind::kVariantB},
                                  {"both.exe", SampleKind::kBothVariants},
                                  {LongRelative(), SampleKind::kVariantA}}));
    for (const std::string& name :
         {"clean.exe", "notes.txt", "sub/a.exe", "sub/deeper/b.exe", "both.exe"}) {
      before_[name] = StateOf(Path(name));
    }
    // Recorded apart from the loop, whose braced list holds string literals: a std::string among
    // them would leave the list without a single element type.
    before_[LongRelative()] = StateOf(Path(LongRelative()));
  }

  static std::string LongRelative() { return kLongName + "/" + kLongName + "/" + "long.exe"; }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
  std::vector<uint8_t> Bytes(const std::string& relative) const {
    return StateOf(Path(relative)).bytes;
  }

  testfs::TempDir dir_;
  std::string root_;
  std::map<std::string, FileState> before_;
};

TEST_F(ScannerFindingsTest, OneRunRepairsEveryVariantInPlaceAndLeavesCleanFilesAlone) {
  const ScanResult first = RunScanner({"-q", root_});
  EXPECT_EQ(first.status, 1) << first.out << first.err;
  // Five lines for four files, as both.exe is named once for each variant it loses.
  EXPECT_EQ(Sorted(first.EventLines()),
            Sorted({FindingLine(Path("sub/a.exe"), kVariantA, "cleaned"),
                    FindingLine(Path("sub/deeper/b.exe"), kVariantB, "cleaned"),
                    FindingLine(Path("both.exe"), kVariantA, "cleaned"),
                    FindingLine(Path("both.exe"), kVariantB, "cleaned"),
                    FindingLine(Path(LongRelative()), kVariantA, "cleaned")}));
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(Bytes("sub/a.exe"), Sample(SampleKind::kVariantA).repaired);
  EXPECT_EQ(Bytes(LongRelative()), Sample(SampleKind::kVariantA).repaired);
  EXPECT_EQ(Bytes("sub/deeper/b.exe"), Sample(SampleKind::kVariantB).repaired);
  // Variant A's repair ends one check in the per-file order; the file is checked again and
  // loses variant B in the same run.
  EXPECT_EQ(Bytes("both.exe"), Sample(SampleKind::kBothVariants).repaired);
  for (const char* untouched : {"clean.exe", "notes.txt"}) {
    // Compares the whole recorded state and not just the bytes, so rewriting a clean file with the
    // same content would not necessarily pass.
    EXPECT_TRUE(StateOf(Path(untouched)) == before_[untouched]) << untouched;
  }

  // Scanning the repaired tree again must find nothing, which shows that a repair leaves no trace
  // the scanner itself still detects. Status 0 goes with that, where the first run gave 1.
  const ScanResult second = RunScanner({"-q", root_});
  EXPECT_EQ(second.status, 0);
  EXPECT_TRUE(second.EventLines().empty()) << second.out;
}

// Reporting only, both variants are looked for in every file.
TEST_F(ScannerFindingsTest, NoRepairReportsEveryVariantAndChangesNoByteModeOrTimeStamp) {
  // A read-only file would lose its read-only bit to any repair attempt.
  ASSERT_EQ(chmod(Path("sub/a.exe").c_str(), 0444), 0);
  // SetUp recorded this file before the chmod, so its entry is taken again. With the old one the
  // comparison at the end would fail on the test's own change.
  before_["sub/a.exe"] = StateOf(Path("sub/a.exe"));

  const ScanResult result = RunScanner({"--no-repair", "-q", root_});
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  EXPECT_EQ(Sorted(result.EventLines()),
            Sorted({FindingLine(Path("sub/a.exe"), kVariantA, "found"),
                    FindingLine(Path("sub/deeper/b.exe"), kVariantB, "found"),
                    FindingLine(Path("both.exe"), kVariantA, "found"),
                    FindingLine(Path("both.exe"), kVariantB, "found"),
                    FindingLine(Path(LongRelative()), kVariantA, "found")}));
  // Covers all six files, the clean ones included, against the states in before_.
  for (const auto& entry : before_) {
    EXPECT_TRUE(StateOf(Path(entry.first)) == entry.second) << entry.first;
  }
}

TEST_F(ScannerFindingsTest, BackupKeepsTheInfectedBytesBelowTheSamePath) {
  const std::string backups = dir_.path() + "/backups";
  // The folder has to exist before the run: the scanner refuses a --backup folder that is missing.
  ASSERT_TRUE(MakeFolders(backups));

  const ScanResult result = RunScanner({"-q", "--backup", backups, root_});
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  EXPECT_EQ(result.EventLines().size(), 5u) << result.out;
  // A backup's path is the file's path relative to the operand, so root_/sub/a.exe goes to
  // backups/sub/a.exe, with no "volume" in between. The scanner creates sub and sub/deeper itself.
  for (const char* infected : {"sub/a.exe", "sub/deeper/b.exe", "both.exe"}) {
    EXPECT_EQ(StateOf(backups + "/" + infected).bytes, before_[infected].bytes) << infected;
  }
  EXPECT_EQ(StateOf(backups + "/" + LongRelative()).bytes, before_[LongRelative()].bytes);
  // A file without a finding gets no copy.
  EXPECT_FALSE(testfs::Exists(backups + "/clean.exe"));
  EXPECT_EQ(Bytes("sub/a.exe"), Sample(SampleKind::kVariantA).repaired);
}

// Backups that last: a folder made where missing, and named in no scan that names it; a
// name taken (a second run's backup of the same file) gives a free one, never an overwrite.
TEST_F(ScannerFindingsTest, BackupsOfEveryRunLastAndAreNeverScanned) {
  // Inside the scanned tree, two levels missing.
  const std::string backups = root_ + "/kept/backups";
  const std::vector<uint8_t> infected = before_["sub/a.exe"].bytes;
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(testfs::WriteAll(Path("sub/a.exe"), infected));  // infected again
    const ScanResult result = RunScanner({"-q", "--backup", backups, root_});
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> lines = result.EventLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), backups + ": skipped (backup folder)"), 1)
        << result.out;
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), FindingLine(Path("sub/a.exe"), kVariantA, "cleaned")),
        lines.end())
        << result.out;
    EXPECT_EQ(Bytes("sub/a.exe"), Sample(SampleKind::kVariantA).repaired);
  }
  // Made the user's own, open to nobody else.
  struct stat st;
  ASSERT_EQ(stat(backups.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  // Each run's copy under a name of its own, all of them still infected.
  for (const char* name : {"sub/a.exe", "sub/a.exe.1", "sub/a.exe.2"}) {
    EXPECT_EQ(StateOf(backups + "/" + name).bytes, infected) << name;
  }
  EXPECT_FALSE(testfs::Exists(backups + "/sub/a.exe.3"));
  EXPECT_EQ(StateOf(backups + "/both.exe").bytes, before_["both.exe"].bytes);
}

// Mode 000 on a file and on a folder gives two different messages, one from reading the file and
// one from listing the folder. The folder hides b.exe from the walk as well.
TEST_F(ScannerFindingsTest, UnreadableFileAndFolderAreErrors) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files of mode 000";
  ASSERT_EQ(chmod(Path("sub/a.exe").c_str(), 0), 0);
  ASSERT_EQ(chmod(Path("sub/deeper").c_str(), 0), 0);
  const ScanResult result = RunScanner({"-q", root_});
  // Modes go back before the checks, whatever the run gave, since a folder of mode 000 cannot be
  // listed or emptied by its owner when the tree is to be removed.
  chmod(Path("sub/deeper").c_str(), 0755);
  chmod(Path("sub/a.exe").c_str(), 0644);
  // The readable infected files still count as findings, but the two errors decide the status.
  EXPECT_EQ(result.status, 2);
  const std::vector<std::string> lines = result.EventLines();
  for (const std::string& expected : {Path("sub/a.exe") + ": unable to read file",
                                      Path("sub/deeper") + ": unable to read folder"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << result.out;
  }
}

}  // namespace
}  // namespace clitest

namespace clitest {
namespace {

// Files that cannot hold a DOS header are settled without the engines; a variant A file
// that begins "ZM" (which variant A takes for a DOS header too) still reaches them.
TEST(ScannerDosHeader, FilesWithoutOneAreNotInfectedAndZmStillReachesTheEngines) {
  testfs::TempDir dir;
  const std::string root = dir.path() + "/volume";
  ASSERT_TRUE(PlantTree(root, {{"zm.exe", SampleKind::kVariantA}}));
  std::vector<uint8_t> zm = Sample(SampleKind::kVariantA).bytes;
  zm[0] = 'Z';
  zm[1] = 'M';
  // PlantTree has already made the folder and a normal "MZ" file. This overwrites it with the same
  // bytes except for the first two, swapped to "ZM".
  ASSERT_TRUE(testfs::WriteAll(root + "/zm.exe", zm));
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } others[] = {
      {"empty", {}},
      {"short-mz",
       [] {
         // A DOS header takes 64 bytes, so 63 with a correct "MZ" in front is the longest file
         // that is still too short for one.
         std::vector<uint8_t> b(63, 0);
         b[0] = 'M';
         b[1] = 'Z';
         return b;
       }()},
      {"text.txt", std::vector<uint8_t>(4096, 'x')},
  };
  for (const auto& o : others) ASSERT_TRUE(testfs::WriteAll(root + "/" + o.name, o.bytes));

  const ScanResult run = RunScanner({"-q", root});
  EXPECT_EQ(run.status, 1) << run.out << run.err;
  // The whole list is compared, so the empty, short and text files must yield no line at all,
  // neither an error nor a skip.
  EXPECT_EQ(run.EventLines(),
            std::vector<std::string>{FindingLine(root + "/zm.exe", kVariantA, "cleaned")});
  for (const auto& o : others) {
    EXPECT_EQ(StateOf(root + "/" + o.name).bytes, o.bytes) << o.name;
  }
}

}  // namespace
}  // namespace clitest
