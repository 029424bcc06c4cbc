// Locked infected files cleaned through a real restart of the Wine prefix. The same program
// runs three times in a prefix of its own (run_restart.sh): Prepare clears what earlier runs
// left, BeforeRestart plants and holds the files, scans them and checks the copies and the
// records, and, after the prefix has been restarted, AfterRestart checks what the start-up
// did. REPORTED_PLATFORM is the family the prefix reports to this program (PLATFORM_*).
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "app/clean_dlg.h"
#include "scan/platform_family.h"
#include "scan/result_rows.h"
#include "scan/scan_run.h"
#include "scan/startup_record.h"
#include "scan/temp_name.h"
#include "tests/app/deferred_restart/pending_records.h"
#include "tests/app/dialogs/window_driver.h"
#include "tests/support/file_holder.h"
#include "tests/support/sample_files.h"
#include "tests/support/test_files.h"

namespace {

using restarttest::LongForm;
using restarttest::PendingMoves;
using restarttest::ReadWide;
using restarttest::ShortPath;
using restarttest::SystemPath;
using restarttest::Wide;
using restarttest::WininitRenames;
using restarttest::WriteWide;
using testpe::SampleKind;
using Row = std::pair<std::string, std::string>;  // path, status; lists read from the top

// Kept between the runs of this program: not a temporary folder.
constexpr char kRoot[] = "C:\\qcrestart";
constexpr char kMainCaption[] = "Quelder Detection & Clean";

enum class Drive { kDialog, kScanRun };
// kRefused: the system refuses the record (a step program that cannot be set up on the NT
// family, a wininit.ini that cannot be written on the 95/98/Me family); kNoFamily: a platform
// of neither family, where nothing can be recorded.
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

// A recorder whose step program is missing: the step cannot be set up, so nothing is recorded.
CReplacementRecord* NewRefusedStartupRecord(short) {
  return new CStartupRecord("C:\\no such program\\startup.exe");
}

// wininit.ini made a folder while the object lives, so that no profile line can be written;
// the lines that other cases wrote are kept aside meanwhile.
class UnwritableWininit {
 public:
  UnwritableWininit() {
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, "wininit.ini");  // flush the cache
    kept_ = MoveFileA(Ini().c_str(), Kept().c_str()) != FALSE;
    made_ = CreateDirectoryA(Ini().c_str(), nullptr) != FALSE;
  }
  ~UnwritableWininit() {
    if (made_) RemoveDirectoryA(Ini().c_str());
    if (kept_) MoveFileA(Kept().c_str(), Ini().c_str());
  }
  UnwritableWininit(const UnwritableWininit&) = delete;
  UnwritableWininit& operator=(const UnwritableWininit&) = delete;
  bool made() const { return made_; }

 private:
  static std::string Ini() { return restarttest::WininitPath(); }
  static std::string Kept() { return Ini() + ".kept"; }

  bool kept_ = false;
  bool made_ = false;
};

struct ScanOutcome {
  std::vector<Row> rows;
  int findings = -1;
  std::string closing;  // the closing message; empty when none came
};

ScanOutcome ScanWithRun(const RestartCase& c) {
  ScanServices services = {RealEngines(), nullptr, NewReplacementRecord};
  if (c.record == Record::kRefused && REPORTED_PLATFORM == PLATFORM_NT)
    services.newRecord = NewRefusedStartupRecord;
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
  restarttest::RemoveTree(kRoot);
  restarttest::ClearPendingRecords();
  EXPECT_TRUE(PendingMoves().empty());
  EXPECT_TRUE(WininitRenames().empty());
  EXPECT_TRUE(CreateDirectoryA(kRoot, nullptr));
}

class BeforeRestart : public ::testing::TestWithParam<RestartCase> {};
class AfterRestart : public ::testing::TestWithParam<RestartCase> {};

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
    if (c.cleaned() && REPORTED_PLATFORM == PLATFORM_WIN9X) {
      std::vector<uint8_t> copied;
      ASSERT_TRUE(testfs::ReadAll(copy, &copied)) << copy;
      EXPECT_EQ(-1, testfs::FirstDifference(samples[i].repaired, copied))
          << "the copy is repaired of every variant";
    } else {
      EXPECT_FALSE(testfs::Exists(copy)) << "no copy beside the file";
    }
    restarttest::ExpectRecorded(path, copy, c.cleaned(), REPORTED_PLATFORM);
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

// The NT family's step of the next start is a service, which runs while the system does.
TEST(AfterRestartStep, TheStepOfTheNextStartHasRunAndRemovedItself) {
  if (REPORTED_PLATFORM != PLATFORM_NT) GTEST_SKIP() << "the 95/98/Me family runs no step";
  EXPECT_TRUE(restarttest::WaitForStartupStep(90000)) << "records left, or the step set up";
}

// "PATH: Win32.Quelder.A@mm cleaned at startup" for each variant, in the step's log.
void ExpectCleanedLines(const std::string& path, SampleKind kind) {
  if (REPORTED_PLATFORM != PLATFORM_NT) return;
  const std::vector<std::string> lines = restarttest::StartupLogLines();
  std::vector<std::string> expected;
  if (kind == SampleKind::kVariantA || kind == SampleKind::kBothVariants)
    expected.push_back(path + ": Win32.Quelder.A@mm cleaned at startup");
  if (kind == SampleKind::kVariantB || kind == SampleKind::kBothVariants)
    expected.push_back(path + ": Win32.Quelder.B@mm cleaned at startup");
  for (const std::string& line : expected) {
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), line)) << line;
  }
}

TEST_P(AfterRestart, RecordedFilesAreRepairedAndOthersUnchanged) {
  const RestartCase& c = GetParam();
  ASSERT_TRUE(REPORTED_PLATFORM != PLATFORM_NT || restarttest::WaitForStartupStep(90000));
  for (const LockedFile& file : c.files) {
    const std::string path = PathOf(c, file);
    SCOPED_TRACE(path);
    const testpe::SampleFile sample = testpe::MakeSampleFile(file.kind);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(testfs::ReadAll(path, &bytes)) << "the file must never be lost";
    EXPECT_EQ(-1, testfs::FirstDifference(c.cleaned() ? sample.repaired : sample.bytes, bytes))
        << (c.cleaned() ? "repaired of every variant" : "unchanged");
    EXPECT_FALSE(testfs::Exists(CopyOf(path))) << "no copy is left";
    if (c.cleaned()) ExpectCleanedLines(path, file.kind);
  }
}

TEST(AfterRestartSystem, NothingIsLeftPending) {
  EXPECT_TRUE(PendingMoves().empty());
  EXPECT_TRUE(WininitRenames().empty());
}

// --- Names the code page cannot spell, and a path too long ---

// Programs whose names are in scripts the system's code page lacks, which the scan reaches by
// their short names: one repaired in place, one held open and repaired at the next start
// under its own name. And a program at a path of some 300 characters, which the scan reaches
// through the short form of a folder.
const RestartCase kNamesCase = {"names", Drive::kDialog, Record::kReal, {}};
const std::wstring kInPlaceName = L"\x043f\x0440\x043e\x0433\x0440\x0430\x043c\x043c\x0430.exe";
const std::wstring kHeldName = L"\x65e5\x672c\x8a9e \x30d7\x30ed\x30b0\x30e9\x30e0.exe";
const std::wstring kDeepName = L"deep";

std::wstring NamesFolder() { return Wide(FolderOf(kNamesCase)); }

// Folders below the names folder until the path has some 290 characters; the last one's path.
std::wstring DeepFolder() {
  std::wstring path = NamesFolder() + L"\\" + kDeepName;
  while (path.size() < 280) path += L"\\" + std::wstring(40, L'd');
  return path;
}
std::wstring DeepFile() { return DeepFolder() + L"\\long path.exe"; }

std::string ShortOf(const std::wstring& path) {
  WCHAR shortWide[MAX_PATH];
  const DWORD n = GetShortPathNameW(LongForm(path).c_str(), shortWide, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return "";
  // The long-path form comes back with its prefix.
  const WCHAR* start = std::wcsncmp(shortWide, L"\\\\?\\", 4) == 0 ? shortWide + 4 : shortWide;
  char narrow[MAX_PATH];
  if (WideCharToMultiByte(CP_ACP, 0, start, -1, narrow, MAX_PATH, nullptr, nullptr) == 0) return "";
  return narrow;
}

std::vector<std::wstring> NamesIn(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(LongForm(folder + L"\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

// The path by which the walk of the names folder reaches `path`: the folder as given, and the
// file's short name.
std::string WalkedShort(const std::wstring& path) {
  const std::string shortPath = ShortOf(path);
  return FolderOf(kNamesCase) + shortPath.substr(shortPath.rfind('\\'));
}

std::vector<std::string> StatusesOf(const std::vector<Row>& rows, const std::string& path) {
  std::vector<std::string> statuses;
  for (const Row& row : rows) {
    if (SameName(row.first, path)) statuses.push_back(row.second);
  }
  return statuses;
}

TEST(NamesBeforeRestart, ShortNamesAndShortFoldersReachTheFiles) {
  ASSERT_TRUE(CreateDirectoryW(NamesFolder().c_str(), nullptr));
  // The deep folders, one level after the other.
  const std::wstring deep = DeepFolder();
  for (size_t at = NamesFolder().size() + 1; at != std::wstring::npos;
       at = deep.find(L'\\', at + 1)) {
    CreateDirectoryW(LongForm(deep.substr(0, at)).c_str(), nullptr);
  }
  ASSERT_TRUE(CreateDirectoryW(LongForm(deep).c_str(), nullptr) ||
              GetLastError() == ERROR_ALREADY_EXISTS);
  const testpe::SampleFile inPlace = testpe::MakeSampleFile(SampleKind::kVariantA);
  const testpe::SampleFile held = testpe::MakeSampleFile(SampleKind::kVariantB);
  const testpe::SampleFile deepSample = testpe::MakeSampleFile(SampleKind::kVariantA);
  const std::wstring inPlacePath = NamesFolder() + L"\\" + kInPlaceName;
  const std::wstring heldPath = NamesFolder() + L"\\" + kHeldName;
  ASSERT_TRUE(WriteWide(inPlacePath, inPlace.bytes));
  ASSERT_TRUE(WriteWide(heldPath, held.bytes));
  ASSERT_TRUE(WriteWide(DeepFile(), deepSample.bytes));
  ASSERT_GT(DeepFile().size(), 290u);
  const std::string inPlaceShort = WalkedShort(inPlacePath);
  const std::string heldShort = WalkedShort(heldPath);
  const std::string deepShort = ShortOf(DeepFile());
  for (const std::string& p : {inPlaceShort, heldShort, deepShort}) {
    ASSERT_FALSE(p.empty());
    ASSERT_EQ(p.find('?'), std::string::npos) << p;
  }
  testfs::FileHolder holder(heldShort, true);
  ASSERT_TRUE(holder.holding()) << heldShort;

  const ScanOutcome outcome = ScanWithDialog(kNamesCase);

  // Rows from the top: the variant row over the outcome row; each names the short path.
  EXPECT_EQ(StatusesOf(outcome.rows, inPlaceShort),
            (std::vector<std::string>{VariantRowText(VARIANT_A), "cleaned"}));
  EXPECT_EQ(StatusesOf(outcome.rows, heldShort),
            (std::vector<std::string>{VariantRowText(VARIANT_B), kStatusCleanAtStartup}));
  // The deep file's row names a path that fits, and that path is the file.
  std::string deepRow;
  for (const Row& row : outcome.rows) {
    if (!SameName(row.first, inPlaceShort) && !SameName(row.first, heldShort)) deepRow = row.first;
  }
  EXPECT_LT(deepRow.size(), 260u);
  EXPECT_TRUE(SameName(restarttest::ShortPath(deepRow), deepShort)) << deepRow;
  EXPECT_EQ(StatusesOf(outcome.rows, deepRow),
            (std::vector<std::string>{VariantRowText(VARIANT_A), "cleaned"}));
  EXPECT_EQ(6u, outcome.rows.size());
  EXPECT_EQ(3, outcome.findings);

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWide(inPlacePath, &bytes));
  EXPECT_EQ(-1, testfs::FirstDifference(inPlace.repaired, bytes)) << "repaired in place";
  ASSERT_TRUE(ReadWide(DeepFile(), &bytes));
  EXPECT_EQ(-1, testfs::FirstDifference(deepSample.repaired, bytes)) << "repaired in place";
  ASSERT_TRUE(ReadWide(heldPath, &bytes));
  EXPECT_EQ(-1, testfs::FirstDifference(held.bytes, bytes)) << "the held file is not changed";
  if (REPORTED_PLATFORM == PLATFORM_WIN9X) {
    ASSERT_TRUE(testfs::ReadAll(heldShort + ".tmp", &bytes));
    EXPECT_EQ(-1, testfs::FirstDifference(held.repaired, bytes))
        << "the copy beside it is repaired";
  } else {
    // The NT family records the file by its own name in its folder, which the code page cannot
    // spell, and repairs it in place at the next start: it keeps that name.
    const std::vector<StartupRecord> records = restarttest::StartupRecordsOf(heldShort);
    ASSERT_EQ(1u, records.size());
    EXPECT_TRUE(records[0].name == kHeldName) << "recorded under another name";
    EXPECT_FALSE(testfs::Exists(heldShort + ".tmp")) << "no copy beside the file";
  }
}

TEST(NamesAfterRestart, TheHeldFileIsRepairedUnderItsOwnName) {
  ASSERT_TRUE(REPORTED_PLATFORM != PLATFORM_NT || restarttest::WaitForStartupStep(90000));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWide(NamesFolder() + L"\\" + kHeldName, &bytes)) << "the file keeps its name";
  EXPECT_EQ(-1,
            testfs::FirstDifference(testpe::MakeSampleFile(SampleKind::kVariantB).repaired, bytes));
  std::vector<std::wstring> expected = {kDeepName, kInPlaceName, kHeldName};
  std::sort(expected.begin(), expected.end());
  EXPECT_TRUE(NamesIn(NamesFolder()) == expected)
      << "nothing else is left in the folder (" << NamesIn(NamesFolder()).size() << " names)";
}

std::string CaseName(const ::testing::TestParamInfo<RestartCase>& info) {
  return info.param.folder;
}

INSTANTIATE_TEST_SUITE_P(Cases, BeforeRestart, ::testing::ValuesIn(kCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Cases, AfterRestart, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
