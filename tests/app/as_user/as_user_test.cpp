// The shipped program as a user meets it: started as a process of its own, driven with real
// mouse clicks, the folder chosen in the real folder browser, and the results read back from
// its list across the process boundary.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/app/as_user/sample_folder.h"
#include "tests/app/as_user/tool_user.h"
#include "tests/shell/process_probe.h"
#include "tests/support/file_holder.h"
#include "tests/support/sample_files.h"
#include "tests/support/test_files.h"

namespace {

using asuser::Row;
using asuser::ToolUser;
using testpe::SampleKind;

const char kInfectedA[] = "infected Win32.Quelder.A@mm";
const char kInfectedB[] = "infected Win32.Quelder.B@mm";
const char kExitQuestion[] = "Are you sure you want to exit ?";
const char kRestartNeeded[] =
    "You need to restart your computer in order to complete the disinfection process.";

std::string Program() { return testfs::HostPath(QC_TOOL_EXE); }

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return s;
}

// The rows of each file from the top, keyed by the file's path in lower case; a file whose
// rows are not all together is reported under the key "split: PATH".
std::map<std::string, std::vector<std::string>> RowsByFile(const std::vector<Row>& rows) {
  std::map<std::string, std::vector<std::string>> byFile;
  std::string previous;
  for (const Row& r : rows) {
    std::string key = Lower(r.file);
    if (key != previous && byFile.count(key) != 0) key = "split: " + key;
    byFile[key].push_back(r.status);
    previous = Lower(r.file);
  }
  return byFile;
}

std::string Describe(const std::vector<Row>& rows) {
  std::string out;
  for (const Row& r : rows) out += "  " + r.file + " | " + r.status + "\n";
  return out;
}

// Every scan restarts the prefix's shell; the shells it starts would outlive the test and keep
// the prefix's Wine processes running, so they are ended when a test is over.
class ToolAsUser : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const RunningProcess& shell : ShellProcesses()) shellsBefore_.insert(shell.id);
  }
  void TearDown() override {
    for (const RunningProcess& shell : ShellProcesses()) {
      if (shellsBefore_.count(shell.id) == 0) EndProcess(shell.id);
    }
  }

 private:
  std::set<DWORD> shellsBefore_;
};

bool Holds(const std::string& path, const std::vector<uint8_t>& expected) {
  std::vector<uint8_t> actual;
  return testfs::ReadAll(path, &actual) && actual == expected;
}

TEST_F(ToolAsUser, PicksAFolderInTheBrowserScansAndRepairsItsFiles) {
  testfs::TempDir dir;
  std::vector<asuser::PlantedSample> planted;
  ASSERT_TRUE(asuser::MakeSampleFolder(dir.path(), &planted));
  // A file another program holds with no sharing: neither engine can read it.
  const std::string held = dir.File("held.exe");
  testpe::SampleFile heldSample;
  ASSERT_TRUE(testpe::WriteSampleFile(held, SampleKind::kVariantA, &heldSample));

  ToolUser user;
  ASSERT_TRUE(user.Start(Program(), 120000))
      << "the main dialog of " << Program() << " did not appear";
  EXPECT_EQ("Press Scan button to start scan", user.ControlText(IDC_STATUS));
  EXPECT_FALSE(user.IsEnabled(IDOK)) << "Scan waits for a target";

  std::string error;
  ASSERT_TRUE(user.SelectTarget(dir.path(), &error)) << error;
  {
    testfs::FileHolder holder(held, false);
    ASSERT_TRUE(holder.holding());
    ASSERT_TRUE(user.Press(IDOK));
    HWND box = user.WaitForInformationBox(180000);
    ASSERT_NE(nullptr, box) << "no closing message; rows:\n" << Describe(user.Rows());
    EXPECT_EQ(kRestartNeeded, ToolUser::BoxText(box));
    // Enabled again before the closing message comes.
    EXPECT_TRUE(user.IsEnabled(IDOK));
    EXPECT_TRUE(user.IsEnabled(IDC_SELECT_TARGET));
    EXPECT_EQ("System scan complete", user.ControlText(IDC_STATUS));
    ASSERT_TRUE(user.Answer(box, IDOK));
  }

  // Columns: file, its rows from the top (each finding's variant row above its outcome). The
  // file with both is checked again after variant A's repair, which repairs variant B.
  const std::vector<Row> rows = user.Rows();
  std::map<std::string, std::vector<std::string>> expected = {
      {Lower(dir.File("variant-a.exe")), {kInfectedA, "cleaned"}},
      {Lower(dir.File("variant-b.exe")), {kInfectedB, "cleaned"}},
      {Lower(dir.File("both-variants.exe")), {kInfectedB, "cleaned", kInfectedA, "cleaned"}},
      {Lower(held), {"unable to read file", "unable to read file"}},
  };
  EXPECT_EQ(expected, RowsByFile(rows)) << Describe(rows);
  for (const auto& p : planted) {
    EXPECT_TRUE(Holds(p.path, p.sample.repaired)) << p.path << " is not repaired";
  }
  EXPECT_TRUE(Holds(held, heldSample.bytes)) << "the held file was changed";

  // A second run, nothing held: the file held before. Its rows go on top of the first run's,
  // which stay as they were.
  ASSERT_TRUE(user.Press(IDOK));
  HWND box = user.WaitForInformationBox(180000);
  ASSERT_NE(nullptr, box);
  EXPECT_EQ(kRestartNeeded, ToolUser::BoxText(box));
  ASSERT_TRUE(user.Answer(box, IDOK));
  const std::vector<Row> all = user.Rows();
  ASSERT_EQ(rows.size() + 2, all.size()) << Describe(all);
  const std::vector<Row> second(all.begin(), all.begin() + 2);
  EXPECT_EQ(Describe(rows), Describe(std::vector<Row>(all.begin() + 2, all.end())));
  expected = {{Lower(held), {kInfectedA, "cleaned"}}};
  EXPECT_EQ(expected, RowsByFile(second)) << Describe(all);
  for (const auto& p : planted) {
    EXPECT_TRUE(Holds(p.path, p.sample.repaired)) << p.path << " is not repaired";
  }
  EXPECT_TRUE(Holds(held, heldSample.repaired)) << held << " is not repaired";

  ASSERT_TRUE(user.ExitWithYes(10000, &error)) << error;
}

// Columns: the kind of every fifth file in each folder of the large tree.
const SampleKind kTreeKinds[] = {SampleKind::kVariantA, SampleKind::kVariantB,
                                 SampleKind::kBothVariants, SampleKind::kNotAnImage,
                                 SampleKind::kCleanImage};
constexpr int kTreeFolders = QC_TREE_FOLDERS;
constexpr int kFilesPerFolder = QC_TREE_FILES_PER_FOLDER;

// The Windows version that the prefix reports to one program, set for the object's lifetime.
class ReportedVersion {
 public:
  ReportedVersion(const std::string& program, const char* version)
      : key_("Software\\Wine\\AppDefaults\\" + program) {
    HKEY handle = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &handle, nullptr) != ERROR_SUCCESS) {
      return;
    }
    set_ = RegSetValueExA(handle, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                          static_cast<DWORD>(std::strlen(version) + 1)) == ERROR_SUCCESS;
    RegCloseKey(handle);
  }
  ~ReportedVersion() { RegDeleteKeyA(HKEY_CURRENT_USER, key_.c_str()); }
  ReportedVersion(const ReportedVersion&) = delete;
  ReportedVersion& operator=(const ReportedVersion&) = delete;
  bool set() const { return set_; }

 private:
  std::string key_;
  bool set_ = false;
};

// Columns: test label, the name the program is started under (null: the shipped file
// itself), the Windows version the prefix reports to it (null: the prefix's own, NT family).
struct Family {
  const char* label;
  const char* copyName;
  const char* version;
};
const Family kFamilies[] = {
    {"NtFamily", nullptr, nullptr},
    {"Win9xFamily", "QuelderClean9x.exe", "win98"},
};

void PrintTo(const Family& family, std::ostream* out) { *out << family.label; }

class ToolAsUserOnFamily : public ToolAsUser, public ::testing::WithParamInterface<Family> {};

TEST_P(ToolAsUserOnFamily, ExitDuringARunOnALargeTreeEndsPromptlyWithNoFileCutShort) {
  // The version is set by program name, so the other family runs a copy under a name of its
  // own and the prefix's other programs keep their version.
  testfs::TempDir programDir;
  std::string program = Program();
  std::unique_ptr<ReportedVersion> version;
  if (GetParam().copyName != nullptr) {
    program = programDir.File(GetParam().copyName);
    ASSERT_TRUE(CopyFileA(Program().c_str(), program.c_str(), FALSE));
    version.reset(new ReportedVersion(GetParam().copyName, GetParam().version));
    ASSERT_TRUE(version->set());
  }

  testfs::TempDir dir;
  std::map<SampleKind, testpe::SampleFile> samples;
  for (SampleKind kind : kTreeKinds) samples[kind] = testpe::MakeSampleFile(kind);
  std::vector<std::pair<std::string, SampleKind>> files;
  for (int f = 0; f < kTreeFolders; ++f) {
    const std::string folder = dir.File("folder" + std::to_string(f));
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    for (int i = 0; i < kFilesPerFolder; ++i) {
      const SampleKind kind = kTreeKinds[i % 5];
      files.push_back({folder + "\\file" + std::to_string(i) + ".exe", kind});
      ASSERT_TRUE(testfs::WriteAll(files.back().first, samples[kind].bytes));
    }
  }

  ToolUser user;
  ASSERT_TRUE(user.Start(program, 120000));
  std::string error;
  ASSERT_TRUE(user.SelectTarget(dir.path(), &error)) << error;
  ASSERT_TRUE(user.Press(IDOK));
  // Well under way: files are being examined and findings are listed.
  ASSERT_TRUE(asuser::WaitFor([&] { return user.Rows().size() >= 40; }, 120000))
      << "the run did not get going; status: " << user.ControlText(IDC_STATUS);
  EXPECT_FALSE(user.IsEnabled(IDOK)) << "Scan stays disabled during a run";
  EXPECT_FALSE(user.IsEnabled(IDC_SELECT_TARGET));

  // Escape reaches the dialog during a run (the focus left the disabled Scan button); No
  // lets the run go on.
  ASSERT_TRUE(asuser::PressKey(user.main(), VK_ESCAPE));
  HWND question = user.WaitForInformationBox(5000);
  ASSERT_NE(nullptr, question) << "Escape during a run asked nothing";
  EXPECT_EQ(kExitQuestion, ToolUser::BoxText(question));
  ASSERT_TRUE(user.Answer(question, IDNO));
  EXPECT_FALSE(user.WaitForEnd(0)) << "No ended the program";

  ASSERT_TRUE(user.ExitWithYes(5000, &error)) << error;

  int repaired = 0, untouched = 0;
  for (const auto& f : files) {
    const testpe::SampleFile& s = samples[f.second];
    std::vector<uint8_t> now;
    ASSERT_TRUE(testfs::ReadAll(f.first, &now)) << f.first;
    if (s.bytes == s.repaired) {
      EXPECT_EQ(s.bytes, now) << f.first << ": a file with nothing to repair was changed";
      continue;
    }
    if (now == s.repaired) {
      ++repaired;
    } else if (now == s.bytes) {
      ++untouched;
    } else {
      ADD_FAILURE() << f.first << " (" << testpe::SampleKindName(f.second)
                    << ") was left neither as it was nor repaired; first difference from "
                       "the repaired file at byte "
                    << testfs::FirstDifference(now, s.repaired);
    }
  }
  EXPECT_GT(repaired, 0);
  EXPECT_GT(untouched, 0) << "the run was over before Exit: the tree is too small to show a stop";
  std::printf("stopped after %d of %d infected files\n", repaired, repaired + untouched);
}

INSTANTIATE_TEST_SUITE_P(Families, ToolAsUserOnFamily, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& family) {
                           return std::string(family.param.label);
                         });

}  // namespace
