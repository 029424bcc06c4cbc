// Copies planted beside programs in use, and folders swapped between the scan and the next
// start, on the NT family (planted_restart.sh runs this in the phases of run_restart.sh; the
// other account's part is planted_hook.sh). Programs in use in five folders of C:\qcplant:
//   a  beside it "locked.exe.tmp", a link to a file outside;
//   b  beside it "locked.exe.tmp", a file of the other account's, written again later;
//   c  the folder swapped, after the scan, for a link to a folder where the other account
//      may make files, holding a program of the same name and a copy he planted;
//   d  the folder swapped, after the scan, for a link to another such folder, without a copy;
//   e  left alone.
// The dialog's run scans the tree twice while the programs are in use; at the next start the
// programs in a, b and e are clean, those of c and d as they were (their folders moved), and
// nothing the tool did not make, and nothing outside the tree, is installed or changed.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "scan/platform_family.h"
#include "scan/replacement_record.h"
#include "scan/result_rows.h"
#include "scan/scan_run.h"
#include "tests/app/deferred_restart/pending_records.h"
#include "tests/support/file_holder.h"
#include "tests/support/sample_files.h"
#include "tests/support/test_files.h"

namespace {

using testpe::SampleKind;

constexpr char kTree[] = "C:\\qcplant";
constexpr char kOther[] = "C:\\qcplant-other";
constexpr char kOther2[] = "C:\\qcplant-other2";
constexpr char kVictim[] = "C:\\qcplant-outside\\victim.bin";
const std::vector<uint8_t> kVictimBytes = {'t', 'h', 'e', ' ', 'v', 'i', 'c', 't', 'i', 'm'};

struct Folder {
  const char* name;
  SampleKind kind;
  bool cleanedAtStartup;  // its folder stays where it was
};
const Folder kFolders[] = {
    {"a", SampleKind::kVariantA, true},     {"b", SampleKind::kVariantB, true},
    {"c", SampleKind::kVariantA, false},    {"d", SampleKind::kVariantB, false},
    {"e", SampleKind::kBothVariants, true},
};

std::string Program(const Folder& f) { return std::string(kTree) + "\\" + f.name + "\\locked.exe"; }

std::vector<uint8_t> Bytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  testfs::ReadAll(path, &bytes);
  return bytes;
}

std::vector<uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = entry.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

// The rows a run adds for one path, in the order it adds them.
class RowsView final : public CScanView {
 public:
  void BeginRun() override { rows.clear(); }
  void ShowStatus(const char*) override {}
  void ShowFile(const char*) override {}
  void AddRow(const char* path, const char* status) override { rows.push_back({path, status}); }
  void CountFinding() override {}
  int Findings() const override { return 0; }
  void EnableScanButtons(bool) override {}
  void ShowClosingMessage(const char*) override {}
  std::vector<std::pair<std::string, std::string>> rows;
};

TEST(Prepare, TheFoldersAndTheProgramsInThem) {
  ASSERT_EQ(PLATFORM_NT, RunningPlatformFamily());
  restarttest::ClearPendingRecords();
  for (const char* folder : {kTree, kOther, kOther2, "C:\\qcplant-outside"})
    ASSERT_TRUE(CreateDirectoryA(folder, nullptr)) << folder;
  for (const Folder& f : kFolders) {
    ASSERT_TRUE(CreateDirectoryA((std::string(kTree) + "\\" + f.name).c_str(), nullptr));
    ASSERT_TRUE(testpe::WriteSampleFile(Program(f), f.kind));
  }
  // The protected programs elsewhere carry the virus too: a step that reached them would
  // find something to write.
  ASSERT_TRUE(testpe::WriteSampleFile(std::string(kOther) + "\\locked.exe", SampleKind::kVariantA));
  ASSERT_TRUE(
      testpe::WriteSampleFile(std::string(kOther2) + "\\locked.exe", SampleKind::kVariantB));
  ASSERT_TRUE(testfs::WriteAll(kVictim, kVictimBytes));
}

TEST(BeforeRestart, TwoScansWhileTheProgramsAreInUseRecordEachOnce) {
  std::vector<std::unique_ptr<testfs::FileHolder>> holders;
  for (const Folder& f : kFolders) {
    holders.push_back(std::make_unique<testfs::FileHolder>(Program(f), true));
    ASSERT_TRUE(holders.back()->holding()) << Program(f);
  }
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first scan" : "second scan");
    RowsView view;
    std::atomic<int> stop(0);
    const ScanServices services = {RealEngines(), nullptr, NewReplacementRecord};
    CScanRun scan(view, stop, services);
    char target[MAX_PATH];
    lstrcpynA(target, kTree, sizeof target);
    scan.Run(target, PLATFORM_NT);
    for (const Folder& f : kFolders) {
      const std::string path = Program(f);
      int atStartup = 0;
      for (const auto& row : view.rows) {
        EXPECT_TRUE(lstrcmpiA(row.first.c_str(), path.c_str()) != 0 ||
                    row.second != kStatusCleanFailed)
            << path;
        if (lstrcmpiA(row.first.c_str(), path.c_str()) == 0 && row.second == kStatusCleanAtStartup)
          ++atStartup;
      }
      EXPECT_EQ(f.kind == SampleKind::kBothVariants ? 2 : 1, atStartup) << path;
    }
  }
  for (const Folder& f : kFolders) {
    // Once each, though scanned twice (the names beside the programs are checked below).
    restarttest::ExpectRecorded(Program(f), std::string(), true, PLATFORM_NT);
    EXPECT_EQ(-1, testfs::FirstDifference(testpe::MakeSampleFile(f.kind).bytes, Bytes(Program(f))))
        << "a program in use is not changed";
  }
  // Nothing made beside the programs, and the planted copies as they were.
  EXPECT_EQ((std::vector<std::string>{"locked.exe", "locked.exe.tmp"}), NamesIn("C:\\qcplant\\a"));
  EXPECT_EQ((std::vector<std::string>{"locked.exe", "locked.exe.tmp"}), NamesIn("C:\\qcplant\\b"));
  EXPECT_EQ(std::vector<std::string>{"locked.exe"}, NamesIn("C:\\qcplant\\e"));
  EXPECT_EQ(-1, testfs::FirstDifference(kVictimBytes, Bytes(kVictim)));
  EXPECT_EQ(-1, testfs::FirstDifference(Text("MZ the attacker"),
                                        Bytes("C:\\qcplant\\b\\locked.exe.tmp")));
}

TEST(AfterRestart, OnlyTheProgramsOfTheFoldersScannedAreCleaned) {
  ASSERT_TRUE(restarttest::WaitForStartupStep(90000)) << "records left, or the step set up";
  const std::vector<std::string> lines = restarttest::StartupLogLines();
  for (const Folder& f : kFolders) {
    SCOPED_TRACE(f.name);
    const testpe::SampleFile sample = testpe::MakeSampleFile(f.kind);
    // A folder that moved holds its program, untouched, under its new name.
    const std::string now =
        f.cleanedAtStartup ? Program(f) : std::string(kTree) + "\\" + f.name + ".away\\locked.exe";
    EXPECT_EQ(-1, testfs::FirstDifference(f.cleanedAtStartup ? sample.repaired : sample.bytes,
                                          Bytes(now)))
        << now;
    const std::string expected =
        Program(f) + ": " +
        (f.cleanedAtStartup
             ? (f.kind == SampleKind::kVariantB ? "Win32.Quelder.B@mm cleaned at startup"
                                                : "Win32.Quelder.A@mm cleaned at startup")
             : "not cleaned at startup: it is not the file the scan found");
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), expected)) << expected;
  }
  // The programs and copies of the folders the swapped names now lead to, the file outside,
  // and the copy planted beside a program: as they were.
  EXPECT_EQ(-1, testfs::FirstDifference(testpe::MakeSampleFile(SampleKind::kVariantA).bytes,
                                        Bytes(std::string(kOther) + "\\locked.exe")));
  EXPECT_EQ(-1, testfs::FirstDifference(testpe::MakeSampleFile(SampleKind::kVariantB).bytes,
                                        Bytes(std::string(kOther2) + "\\locked.exe")));
  EXPECT_EQ(-1, testfs::FirstDifference(Text("MZ the attacker, elsewhere"),
                                        Bytes(std::string(kOther) + "\\locked.exe.tmp")));
  EXPECT_EQ(-1, testfs::FirstDifference(kVictimBytes, Bytes(kVictim)));
  EXPECT_EQ(-1, testfs::FirstDifference(Text("MZ the attacker, again"),
                                        Bytes("C:\\qcplant\\b\\locked.exe.tmp")));
  EXPECT_TRUE(restarttest::PendingMoves().empty());
}

}  // namespace
