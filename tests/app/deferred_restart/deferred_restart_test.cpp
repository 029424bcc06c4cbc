// Locked infected files cleaned through a real restart of the Wine prefix. The same program
// runs three times in a prefix of its own (run_restart.sh): Prepare clears what earlier runs
// left, BeforeRestart plants and holds the files, scans them and checks the copies and the
// records, and, after the prefix has been restarted, AfterRestart checks what the start-up
// did. REPORTED_PLATFORM is the family the prefix reports to this program (PLATFORM_*).
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/clean_dlg.h"
#include "scan/delayed_move_record.h"
#include "scan/platform_family.h"
#include "scan/result_rows.h"
#include "scan/scan_run.h"
#include "scan/temp_name.h"
#include "tests/app/deferred_restart/pending_records.h"
#include "tests/app/dialogs/window_driver.h"
#include "tests/support/file_holder.h"
#include "tests/support/sample_files.h"
#include "tests/support/test_files.h"

namespace {

using restarttest::PendingMoves;
using restarttest::ShortPath;
using restarttest::SystemPath;
using restarttest::WininitRenames;
using testpe::SampleKind;
using Row = std::pair<std::string, std::string>;  // path, status; lists read from the top

// Kept between the runs of this program: not a temporary folder.
constexpr char kRoot[] = "C:\\qcrestart";
constexpr char kMainCaption[] = "Quelder Detection & Clean";

enum class Drive { kDialog, kScanRun };
// kRefused: the system refuses the record (a failing MoveFileExA on the NT family, a
// wininit.ini that cannot be written on the 95/98/Me family); kNoFamily: a platform of
// neither family, where nothing can be recorded.
enum class Record { kReal, kRefused, kNoFamily };

struct LockedFile {
  const char* name;
  SampleKind kind;
};

// folder (below kRoot), how the scan is driven, how the record goes, the locked files.
struct RestartCase {
  const char* folder;
  Drive drive;
  Record record;
  std::vector<LockedFile> files;
  bool cleaned() const { return record == Record::kReal; }
};

// The refused case comes first: on the 95/98/Me family it needs wininit.ini not to exist yet.
const RestartCase kCases[] = {
    {"refused",
     Drive::kScanRun,
     Record::kRefused,
     {{"locked program A.exe", SampleKind::kVariantA},
      {"both variants.exe", SampleKind::kBothVariants}}},
    {"nofamily",
     Drive::kScanRun,
     Record::kNoFamily,
     {{"locked program B.exe", SampleKind::kVariantB}}},
    {"dialog",
     Drive::kDialog,
     Record::kReal,
     {{"locked program A.exe", SampleKind::kVariantA},
      {"locked program B.exe", SampleKind::kVariantB}}},
    {"both", Drive::kScanRun, Record::kReal, {{"both variants.exe", SampleKind::kBothVariants}}},
};

std::string FolderOf(const RestartCase& c) { return std::string(kRoot) + "\\" + c.folder; }
std::string PathOf(const RestartCase& c, const LockedFile& f) {
  return FolderOf(c) + "\\" + f.name;
}

std::string CopyOf(const std::string& path) {
  char name[kTempNameSize];
  return TempNameFor(path.c_str(), name) ? std::string(name) : std::string();
}

bool SameName(const std::string& a, const std::string& b) {
  return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

// The statuses of one locked file's rows from the top: for each variant (A before B) the
// outcome row is added first and the variant row on top of it.
std::vector<std::string> ExpectedStatuses(SampleKind kind, bool cleaned) {
  const char* outcome = cleaned ? kStatusCleanAtStartup : kStatusCleanFailed;
  std::vector<std::string> added;
  if (kind == SampleKind::kVariantA || kind == SampleKind::kBothVariants)
    added.insert(added.end(), {outcome, VariantRowText(VARIANT_A)});
  if (kind == SampleKind::kVariantB || kind == SampleKind::kBothVariants)
    added.insert(added.end(), {outcome, VariantRowText(VARIANT_B)});
  return {added.rbegin(), added.rend()};
}

int ExpectedFindings(SampleKind kind) { return kind == SampleKind::kBothVariants ? 2 : 1; }

void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((dir + "\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      const std::string full = dir + "\\" + name;
      SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        DeleteFileA(full.c_str());
      }
    } while (FindNextFileA(search, &entry));
    FindClose(search);
  }
  RemoveDirectoryA(dir.c_str());
}

// --- Driving one scan ---

// The scan run's window, for the cases that drive CScanRun directly.
class RecordingView final : public CScanView {
 public:
  void BeginRun() override {
    rows.clear();
    findings = 0;
  }
  void ShowStatus(const char*) override {}
  void ShowFile(const char*) override {}
  void AddRow(const char* path, const char* status) override {
    rows.insert(rows.begin(), {path, status});
  }
  void CountFinding() override { ++findings; }
  int Findings() const override { return findings; }
  void EnableScanButtons(bool) override {}
  void ShowClosingMessage(const char* text) override { closing = text; }

  std::vector<Row> rows;
  int findings = 0;
  std::string closing;
};

BOOL WINAPI RefuseMove(LPCWSTR, LPCWSTR, DWORD) {
  SetLastError(ERROR_ACCESS_DENIED);
  return FALSE;
}

CReplacementRecord* NewRefusedMoveRecord(short) { return new CDelayedMoveRecord(RefuseMove); }

// wininit.ini made a folder while the object lives, so that no profile line can be written.
class UnwritableWininit {
 public:
  UnwritableWininit()
      : made_(CreateDirectoryA(restarttest::WininitPath().c_str(), nullptr) != FALSE) {}
  ~UnwritableWininit() {
    if (made_) RemoveDirectoryA(restarttest::WininitPath().c_str());
  }
  UnwritableWininit(const UnwritableWininit&) = delete;
  UnwritableWininit& operator=(const UnwritableWininit&) = delete;
  bool made() const { return made_; }

 private:
  bool made_;
};

struct ScanOutcome {
  std::vector<Row> rows;
  int findings = -1;
  std::string closing;  // the closing message; empty when none came
};

ScanOutcome ScanWithRun(const RestartCase& c) {
  ScanServices services = {RealEngines(), nullptr, NewReplacementRecord};
  if (c.record == Record::kRefused && REPORTED_PLATFORM == PLATFORM_NT)
    services.newRecord = NewRefusedMoveRecord;
  const short platform =
      c.record == Record::kNoFamily ? static_cast<short>(PLATFORM_OTHER) : RunningPlatformFamily();

  RecordingView view;
  std::atomic<int> stop(0);
  CScanRun run(view, stop, services);
  char target[1040] = "";
  lstrcpynA(target, FolderOf(c).c_str(), sizeof target);
  std::unique_ptr<UnwritableWininit> unwritable;
  if (c.record == Record::kRefused && REPORTED_PLATFORM == PLATFORM_WIN9X) {
    unwritable = std::make_unique<UnwritableWininit>();
    EXPECT_TRUE(unwritable->made()) << "wininit.ini could not be made a folder";
  }
  run.Run(target, platform);
  return {view.rows, view.findings, view.closing};
}

// The real dialog: Scan pressed, the closing box answered, the rows read, Exit confirmed.
ScanOutcome ScanWithDialog(const RestartCase& c) {
  ScanOutcome outcome;
  CCleanDlg dlg;
  lstrcpynA(dlg.m_szTargetPath, FolderOf(c).c_str(), sizeof dlg.m_szTargetPath);
  ScriptThread user([&] {
    HWND main = WaitForDialog(kMainCaption);
    if (main == nullptr) {
      ADD_FAILURE() << "no main dialog";
      return;
    }
    EXPECT_EQ(REPORTED_PLATFORM, dlg.m_nPlatform) << "the family the dialog read";
    WindowDriver::Press(main, IDOK);
    if (HWND box = WaitForDialog(kClosingCaption, 120000)) {
      outcome.closing = WindowDriver::MessageText(box);
      WindowDriver::Press(box, IDOK);
      WaitUntil([&] { return IsGone(box); }, 5000);
    }
    outcome.findings = dlg.m_nFound;
    for (int i = 0; i < dlg.m_lcResults.GetItemCount(); ++i) {
      outcome.rows.emplace_back(static_cast<const char*>(dlg.m_lcResults.GetItemText(i, 0)),
                                static_cast<const char*>(dlg.m_lcResults.GetItemText(i, 1)));
    }
    WindowDriver::Press(main, IDCANCEL);
    if (HWND question = WaitForDialog(kClosingCaption, 5000)) WindowDriver::Press(question, IDYES);
    if (!WaitUntil([&] { return IsGone(main); }, 5000)) CloseEverything(main);
  });
  dlg.DoModal();
  return outcome;
}

// --- The three runs ---

TEST(Prepare, FamilyAndNothingLeftFromEarlierRuns) {
  ASSERT_EQ(REPORTED_PLATFORM, RunningPlatformFamily())
      << "the family the prefix reports to this program";
  RemoveTree(kRoot);
  const std::string wininit = restarttest::WininitPath();
  RemoveDirectoryA(wininit.c_str());  // an earlier run may have stopped while it was a folder
  DeleteFileA(wininit.c_str());
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0,
                    KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    RegDeleteValueA(key, "PendingFileRenameOperations");
    RegCloseKey(key);
  }
  EXPECT_TRUE(PendingMoves().empty());
  EXPECT_TRUE(WininitRenames().empty());
  EXPECT_TRUE(CreateDirectoryA(kRoot, nullptr));
}

class BeforeRestart : public ::testing::TestWithParam<RestartCase> {};
class AfterRestart : public ::testing::TestWithParam<RestartCase> {};

// Checks that the run recorded exactly one replacement of `path` by `copy`, or nothing at all
// about either. On the NT family the file may be deleted before its copy is moved onto its
// name, but never after, and never moved elsewhere: the next start must not lose it.
void ExpectRecorded(const std::string& path, const std::string& copy, bool recorded) {
  if (REPORTED_PLATFORM == PLATFORM_NT) {
    int copyMoves = 0;
    for (const restarttest::PendingMove& move : PendingMoves()) {
      SCOPED_TRACE(move.first + " -> " + move.second);
      const bool fromPath = SameName(move.first, SystemPath(path));
      const bool fromCopy = SameName(move.first, SystemPath(copy));
      const bool ontoPath =
          SameName(move.second, SystemPath(path)) || SameName(move.second, "!" + SystemPath(path));
      if (!recorded) {
        EXPECT_FALSE(fromPath || fromCopy || ontoPath) << "nothing recorded about the file";
        continue;
      }
      if (fromPath) {
        EXPECT_TRUE(move.second.empty()) << "the file is never moved elsewhere";
        EXPECT_EQ(0, copyMoves) << "a deletion after the copy took its place";
      }
      if (fromCopy) {
        ++copyMoves;
        EXPECT_TRUE(ontoPath) << "the copy goes onto the file's name";
      }
    }
    if (recorded) {
      EXPECT_EQ(1, copyMoves) << "one delayed move of the copy onto the file";
    }
    return;
  }
  const std::string shortPath = ShortPath(path);
  ASSERT_FALSE(shortPath.empty());
  int lines = 0;
  for (const auto& rename : WininitRenames()) {
    if (!SameName(rename.first, shortPath)) continue;
    ++lines;
    if (recorded) {
      EXPECT_TRUE(SameName(rename.second, ShortPath(copy))) << rename.second;
    }
  }
  EXPECT_EQ(recorded ? 1 : 0, lines) << "[rename] lines with the key " << shortPath;
}

TEST_P(BeforeRestart, ScanLeavesTheFileAndRecordsItsRepairedCopy) {
  const RestartCase& c = GetParam();
  ASSERT_EQ(REPORTED_PLATFORM, RunningPlatformFamily());
  ASSERT_TRUE(CreateDirectoryA(FolderOf(c).c_str(), nullptr)) << FolderOf(c);
  std::vector<testpe::SampleFile> samples(c.files.size());
  std::vector<std::unique_ptr<testfs::FileHolder>> holders;
  for (size_t i = 0; i < c.files.size(); ++i) {
    ASSERT_TRUE(testpe::WriteSampleFile(PathOf(c, c.files[i]), c.files[i].kind, &samples[i]));
    // Held with read sharing, as a running program holds its image.
    holders.push_back(std::make_unique<testfs::FileHolder>(PathOf(c, c.files[i]), true));
    ASSERT_TRUE(holders.back()->holding()) << PathOf(c, c.files[i]);
  }

  const ScanOutcome outcome = c.drive == Drive::kDialog ? ScanWithDialog(c) : ScanWithRun(c);

  int findings = 0;
  size_t rowCount = 0;
  for (size_t i = 0; i < c.files.size(); ++i) {
    const std::string path = PathOf(c, c.files[i]);
    SCOPED_TRACE(path);
    std::vector<std::string> statuses;
    for (const Row& row : outcome.rows) {
      if (SameName(row.first, path)) statuses.push_back(row.second);
    }
    EXPECT_EQ(ExpectedStatuses(c.files[i].kind, c.cleaned()), statuses);
    rowCount += statuses.size();
    findings += ExpectedFindings(c.files[i].kind);

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(testfs::ReadAll(path, &bytes));
    EXPECT_EQ(-1, testfs::FirstDifference(samples[i].bytes, bytes))
        << "the locked file is never changed";
    const std::string copy = CopyOf(path);
    if (c.cleaned()) {
      std::vector<uint8_t> copied;
      ASSERT_TRUE(testfs::ReadAll(copy, &copied)) << copy;
      EXPECT_EQ(-1, testfs::FirstDifference(samples[i].repaired, copied))
          << "the copy is repaired of every variant";
    } else {
      EXPECT_FALSE(testfs::Exists(copy)) << "no copy is left when nothing was recorded";
    }
    ExpectRecorded(path, copy, c.cleaned());
  }
  EXPECT_EQ(rowCount, outcome.rows.size()) << "no other rows";
  EXPECT_EQ(findings, outcome.findings);
  EXPECT_EQ(kClosingRestartNeeded, outcome.closing);

  holders.clear();
  for (size_t i = 0; i < c.files.size(); ++i) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(testfs::ReadAll(PathOf(c, c.files[i]), &bytes));
    EXPECT_EQ(-1, testfs::FirstDifference(samples[i].bytes, bytes)) << "unchanged once let go";
  }
}

TEST_P(AfterRestart, RecordedFilesAreRepairedAndOthersUnchanged) {
  const RestartCase& c = GetParam();
  for (const LockedFile& file : c.files) {
    const std::string path = PathOf(c, file);
    SCOPED_TRACE(path);
    const testpe::SampleFile sample = testpe::MakeSampleFile(file.kind);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(testfs::ReadAll(path, &bytes)) << "the file must never be lost";
    EXPECT_EQ(-1, testfs::FirstDifference(c.cleaned() ? sample.repaired : sample.bytes, bytes))
        << (c.cleaned() ? "repaired of every variant" : "unchanged");
    EXPECT_FALSE(testfs::Exists(CopyOf(path))) << "no copy is left";
  }
}

TEST(AfterRestartSystem, NothingIsLeftPending) {
  EXPECT_TRUE(PendingMoves().empty());
  EXPECT_TRUE(WininitRenames().empty());
}

std::string CaseName(const ::testing::TestParamInfo<RestartCase>& info) {
  return info.param.folder;
}

INSTANTIATE_TEST_SUITE_P(Cases, BeforeRestart, ::testing::ValuesIn(kCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Cases, AfterRestart, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
