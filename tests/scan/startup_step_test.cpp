// The NT family's cleaning at the next start, against the real system of the test prefix
// (under Wine): the record of a file the walk reached through its folder, the step that the
// record sets up, and what that step does at the next start with each record. The step is run
// here directly, as an administrator would run it; the restart tests run it as the service.
#include "scan/startup_step.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/nt/nt_engine_file.h"
#include "platform/nt/nt_folder.h"
#include "platform/nt/nt_open.h"
#include "scan/startup_files.h"
#include "scan/startup_record.h"
#include "scan/startup_records.h"
#include "scan/startup_service.h"
#include "scan/trial_copy.h"
#include "tests/support/file_holder.h"
#include "tests/support/sample_files.h"
#include "tests/support/test_files.h"

namespace {

using testpe::SampleKind;

std::string OwnProgram() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  return std::string(path, length);
}

std::wstring Wide(const std::string& text) {
  std::wstring wide;
  WideOfAnsi(text.c_str(), &wide);
  return wide;
}

// The step's log lines, without the time at their start.
std::vector<std::string> LogLines() {
  std::vector<uint8_t> bytes;
  testfs::ReadAll(StartupLogPath(), &bytes);
  std::vector<std::string> lines;
  std::string line;
  for (const uint8_t b : bytes) {
    if (b == '\n') {
      if (line.size() > 20) lines.push_back(line.substr(20));
      line.clear();
    } else if (b != '\r') {
      line += static_cast<char>(b);
    }
  }
  return lines;
}

bool HasLine(const std::string& line) {
  const std::vector<std::string> lines = LogLines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string ServiceCommand() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kStartupServiceKey, 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS)
    return "";
  char value[1024] = "";
  DWORD size = sizeof value - 1;
  DWORD type = 0;
  RegQueryValueExA(key, "ImagePath", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return value;
}

// Every record and the step gone before and after each test: the prefix is shared.
class StartupStep : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    for (const StartupRecord& r : ReadStartupRecords()) RemoveStartupRecord(r.identity);
    RemoveStartupStep();
    DeleteFileA(StartupLogPath().c_str());
  }

  // `name` in the test's folder, held open through the folder as the walk holds it, and
  // examined once (its identity taken).
  struct Examined {
    std::unique_ptr<CNtFolder> folder;
    std::unique_ptr<CNtEngineFile> file;
  };
  Examined Examine(const std::string& name) {
    Examined e;
    EXPECT_EQ(CNtFolder::kOpened, CNtFolder::OpenPath(Wide(dir_.path()), &e.folder));
    if (!e.folder) return e;
    e.file = std::make_unique<CNtEngineFile>(*e.folder, Wide(name), nullptr, dir_.File(name));
    HANDLE first = e.file->Open(GENERIC_READ, FILE_SHARE_READ);
    EXPECT_NE(INVALID_HANDLE_VALUE, first);
    CloseHandle(first);
    return e;
  }

  bool Record(CEngineFile& file) {
    std::unique_ptr<CRepairCopy> copy = record_.NewCopy(file);
    return copy && record_.Record(file, *copy);
  }

  testfs::TempDir dir_;
  CStartupRecord record_{OwnProgram()};
};

TEST_F(StartupStep, ARecordNamesTheFileOnceAndSetsUpTheStep) {
  ASSERT_TRUE(testpe::WriteSampleFile(dir_.File("locked.exe"), SampleKind::kVariantA));
  Examined e = Examine("locked.exe");
  ASSERT_TRUE(e.file);
  // Recorded twice, as by two scans while the file stays in use: one record.
  ASSERT_TRUE(Record(*e.file));
  ASSERT_TRUE(Record(*e.file));
  const std::vector<StartupRecord> records = ReadStartupRecords();
  ASSERT_EQ(1u, records.size());
  FileIdentity identity;
  ASSERT_TRUE(e.file->Confirm(&identity));
  EXPECT_TRUE(records[0].identity == identity);
  EXPECT_TRUE(records[0].folder == Wide(dir_.path()));
  EXPECT_TRUE(records[0].name == L"locked.exe");
  EXPECT_EQ(dir_.File("locked.exe"), records[0].path);
  EXPECT_FALSE(testfs::Exists(dir_.File("locked.exe.tmp"))) << "no copy beside the file";

  // The step: a copy of the program in the tool's folder, run as a service at every start.
  EXPECT_EQ("\"" + StartupProgramPath() + "\" " + kStartupStepArgument, ServiceCommand());
  std::vector<uint8_t> program, copy;
  ASSERT_TRUE(testfs::ReadAll(OwnProgram(), &program));
  ASSERT_TRUE(testfs::ReadAll(StartupProgramPath(), &copy));
  EXPECT_EQ(-1, testfs::FirstDifference(program, copy));
}

TEST_F(StartupStep, NothingIsRecordedOfAFileThatIsNotTheOneExamined) {
  // Columns: what happened to the file after its examination.
  const struct {
    const char* what;
    bool byPath;  // reached by its path, as on 95/98/Me: no identity to record
    bool swapped;
  } cases[] = {
      {"reached by its path", true, false},
      {"another file renamed over it", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir_.File("locked.exe");
    ASSERT_TRUE(testpe::WriteSampleFile(path, SampleKind::kVariantA));
    if (c.byPath) {
      CPathEngineFile file(path.c_str());
      EXPECT_FALSE(Record(file));
    } else {
      Examined e = Examine("locked.exe");
      ASSERT_TRUE(e.file);
      const std::string other = dir_.File("other.exe");
      ASSERT_TRUE(testpe::WriteSampleFile(other, SampleKind::kVariantA));
      ASSERT_TRUE(MoveFileExA(other.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING));
      EXPECT_FALSE(Record(*e.file));
    }
    EXPECT_TRUE(ReadStartupRecords().empty());
    DeleteFileA(path.c_str());
  }
}

// The next start opens the file's folder by the path the record holds. A path that leads to
// no folder, or to another one, would leave the file as it is after rows that promised its
// cleaning: nothing is recorded then.
TEST_F(StartupStep, NothingIsRecordedWhereTheFoldersPathLeadsElsewhere) {
  // A name that a Western code page cannot spell: where the volume gives no short name, the
  // walk shows it with "?" for what the code page lacks.
  const std::wstring unspelled = L"\x0416\x0443\x043a";
  char shownName[16] = "";
  WideCharToMultiByte(CP_ACP, 0, unspelled.c_str(), -1, shownName, sizeof shownName, nullptr,
                      nullptr);
  // Columns: what happened, the folder's name on the disk, the name its path shows, whether
  // another folder stands under the shown name.
  const struct {
    const char* what;
    std::wstring name;
    std::string shown;
    bool other;
  } cases[] = {
      {"a name the code page cannot spell", unspelled, shownName, false},
      {"renamed after it was opened, another in its place", L"renamed", "folder", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (Wide(c.shown) == c.name) continue;  // the code page spells it: nothing to show
    const std::string made = dir_.File("made");
    ASSERT_TRUE(testfs::MakeDirectory(made));
    ASSERT_TRUE(testpe::WriteSampleFile(made + "\\locked.exe", SampleKind::kVariantA));
    const std::wstring folder = Wide(dir_.path()) + L"\\" + c.name;
    ASSERT_TRUE(MoveFileW(Wide(made).c_str(), folder.c_str()));
    if (c.other) {
      ASSERT_TRUE(testfs::MakeDirectory(dir_.File(c.shown)));
      ASSERT_TRUE(
          testpe::WriteSampleFile(dir_.File(c.shown) + "\\locked.exe", SampleKind::kVariantA));
    }
    {
      std::unique_ptr<CNtFolder> held;
      ASSERT_EQ(CNtFolder::kOpened, CNtFolder::OpenPath(folder, &held));
      CNtEngineFile file(*held, L"locked.exe", nullptr, dir_.File(c.shown) + "\\locked.exe");
      HANDLE first = file.Open(GENERIC_READ, FILE_SHARE_READ);
      ASSERT_NE(INVALID_HANDLE_VALUE, first);
      CloseHandle(first);
      EXPECT_FALSE(Record(file));
      EXPECT_TRUE(ReadStartupRecords().empty());
    }
    Clear();
    DeleteFileW((folder + L"\\locked.exe").c_str());
    RemoveDirectoryW(folder.c_str());
    DeleteFileA((dir_.File(c.shown) + "\\locked.exe").c_str());
    RemoveDirectoryA(dir_.File(c.shown).c_str());
  }
}

TEST_F(StartupStep, TheTrialCopyIsTheToolsOwnAndGoesWithIt) {
  const std::string path = dir_.File("locked.exe");
  testpe::SampleFile sample;
  ASSERT_TRUE(testpe::WriteSampleFile(path, SampleKind::kVariantB, &sample));
  Examined e = Examine("locked.exe");
  ASSERT_TRUE(e.file);
  std::string trialPath;
  {
    std::unique_ptr<CTrialCopy> trial = CTrialCopy::Make(*e.file);
    ASSERT_TRUE(trial);
    trialPath = trial->Path();
    EXPECT_EQ(0u, trialPath.find(StartupFolder() + "\\")) << trialPath;
    std::vector<uint8_t> bytes(sample.bytes.size() + 1);
    HANDLE h = trial->Open(GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD got = 0;
    SetFilePointer(h, 0, nullptr, FILE_BEGIN);
    ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(h);
    bytes.resize(got);
    EXPECT_EQ(-1, testfs::FirstDifference(sample.bytes, bytes));
  }
  EXPECT_FALSE(testfs::Exists(trialPath)) << "the trial copy outlived its object";
}

TEST_F(StartupStep, TheStepCleansTheRecordedFileAndNothingElse) {
  // Columns: the file, its sample, what happens between the record and the step, whether the
  // step repairs it, its line, whether its record stays.
  enum class Then { kNothing, kReplaced, kHeld };
  const struct {
    const char* name;
    SampleKind kind;
    Then then;
    bool repaired;
    const char* line;
    bool stays;
  } cases[] = {
      {"plain.exe", SampleKind::kVariantA, Then::kNothing, true,
       "Win32.Quelder.A@mm cleaned at startup", false},
      {"both.exe", SampleKind::kBothVariants, Then::kNothing, true,
       "Win32.Quelder.B@mm cleaned at startup", false},
      {"replaced.exe", SampleKind::kVariantB, Then::kReplaced, false,
       "not cleaned at startup: it is not the file the scan found", false},
      {"held.exe", SampleKind::kVariantB, Then::kHeld, false,
       "still in use: it is cleaned at the next start", true},
  };
  std::vector<Examined> examined;
  for (const auto& c : cases) {
    ASSERT_TRUE(testpe::WriteSampleFile(dir_.File(c.name), c.kind)) << c.name;
    examined.push_back(Examine(c.name));
    ASSERT_TRUE(examined.back().file) << c.name;
    ASSERT_TRUE(Record(*examined.back().file)) << c.name;
  }
  examined.clear();  // the scan is over: its folders are let go
  std::vector<std::unique_ptr<testfs::FileHolder>> holders;
  for (const auto& c : cases) {
    if (c.then == Then::kReplaced) {
      const std::string other = dir_.File("other.exe");
      ASSERT_TRUE(testpe::WriteSampleFile(other, c.kind));
      ASSERT_TRUE(MoveFileExA(other.c_str(), dir_.File(c.name).c_str(), MOVEFILE_REPLACE_EXISTING));
    } else if (c.then == Then::kHeld) {
      holders.push_back(std::make_unique<testfs::FileHolder>(dir_.File(c.name), true));
      ASSERT_TRUE(holders.back()->holding());
    }
  }

  CleanRecordedFiles();

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const testpe::SampleFile sample = testpe::MakeSampleFile(c.kind);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(testfs::ReadAll(dir_.File(c.name), &bytes));
    EXPECT_EQ(-1, testfs::FirstDifference(c.repaired ? sample.repaired : sample.bytes, bytes));
    EXPECT_TRUE(HasLine(dir_.File(c.name) + ": " + c.line));
    bool recorded = false;
    for (const StartupRecord& r : ReadStartupRecords())
      recorded = recorded || r.path == dir_.File(c.name);
    EXPECT_EQ(c.stays, recorded);
  }
  EXPECT_FALSE(ServiceCommand().empty()) << "a record stays: so does the step";

  // Let go, the file in use is cleaned at the following start, and the step goes.
  holders.clear();
  CleanRecordedFiles();
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(testfs::ReadAll(dir_.File("held.exe"), &bytes));
  EXPECT_EQ(-1,
            testfs::FirstDifference(testpe::MakeSampleFile(SampleKind::kVariantB).repaired, bytes));
  EXPECT_TRUE(ReadStartupRecords().empty());
  EXPECT_TRUE(ServiceCommand().empty()) << "nothing left to clean: the step removed itself";
}

TEST(StartupStepCommand, OnlyTheOneArgumentAfterTheProgramsName) {
  // Columns: the command line, whether it asks for the step.
  const struct {
    const char* line;
    bool step;
  } cases[] = {
      {"\"C:\\WINDOWS\\QuelderClean\\startup.exe\" --startup-step", true},
      {"startup.exe --startup-step", true},
      {"startup.exe   --startup-step  ", true},
      {"startup.exe", false},
      {"startup.exe --startup-step now", false},
      {"startup.exe --startup-steps", false},
      {"\"C:\\a dir\\--startup-step\"", false},
      {"quelder-scan.exe C:\\ --startup-step", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.step, IsStartupStepCommandLine(c.line)) << c.line;
}

}  // namespace
