// The dialog's scan run and quelder-scan.exe name the same files: one walk and one check, so
// that a fleet's console lines and a user's rows agree, also for names that the code page
// cannot spell, a folder reached by its short name, folders whose paths leave no room for a
// search pattern, a path of some 300 characters, and a folder that cannot be listed.
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scan/platform_family.h"
#include "scan/scan_run.h"
#include "tests/app/deferred_restart/pending_records.h"
#include "tests/support/run_program.h"
#include "tests/support/sample_files.h"
#include "tests/support/test_files.h"

namespace {

using restarttest::LongForm;
using restarttest::Wide;
using testpe::SampleKind;

// The paths of the rows a run adds, and the rows.
class RowPaths final : public CScanView {
 public:
  void BeginRun() override {}
  void ShowStatus(const char*) override {}
  void ShowFile(const char*) override {}
  void AddRow(const char* path, const char* status) override {
    paths.insert(path);
    rows.push_back(std::string(path) + " | " + status);
  }
  void CountFinding() override {}
  int Findings() const override { return 0; }
  void EnableScanButtons(bool) override {}
  void ShowClosingMessage(const char*) override {}

  std::set<std::string> paths;
  std::vector<std::string> rows;  // "PATH | STATUS", in adding order
};

bool Plant(const std::wstring& path, SampleKind kind) {
  return restarttest::WriteWide(path, testpe::MakeSampleFile(kind).bytes);
}

// The paths of the findings among quelder-scan's JSON lines, in the system's code page.
std::set<std::string> FindingPaths(const std::string& output) {
  std::set<std::string> paths;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    if (object.is_discarded() || object["type"] != "finding") continue;
    const std::string utf8 = object["path"];
    WCHAR wide[1024];
    char narrow[1024];
    if (MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, wide, 1024) == 0 ||
        WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, 1024, nullptr, nullptr) == 0) {
      paths.insert("(not convertible) " + utf8);
      continue;
    }
    paths.insert(narrow);
  }
  return paths;
}

// The folder `path`, and folders below it (names of at most 100 characters) until the path
// is `length` long.
bool MakeFolderOfLength(std::wstring path, size_t length, std::wstring* made) {
  if (!CreateDirectoryW(LongForm(path).c_str(), nullptr)) return false;
  while (path.size() < length) {
    size_t name = length - path.size() - 1;
    if (name > 100) name = name - 100 >= 2 ? 100 : name - 2;
    path += L"\\" + std::wstring(name, L'd');
    if (!CreateDirectoryW(LongForm(path).c_str(), nullptr)) return false;
  }
  *made = path;
  return path.size() == length;
}

std::string OwnFolder() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder = path;
  return folder.substr(0, folder.rfind('\\') + 1);
}

TEST(SameFiles, TheDialogsRowsAndTheConsoleLinesNameTheSameFiles) {
  testfs::TempDir dir;
  const std::wstring root = Wide(dir.path());
  ASSERT_TRUE(Plant(root + L"\\plain A.exe", SampleKind::kVariantA));
  ASSERT_TRUE(Plant(root + L"\\\x043f\x0440\x043e\x0433\x0440\x0430\x043c\x043c\x0430.exe",
                    SampleKind::kVariantB));
  const std::wstring folder = root + L"\\\x043f\x0430\x043f\x043a\x0430";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  ASSERT_TRUE(Plant(folder + L"\\\x65e5\x672c.exe", SampleKind::kBothVariants));
  std::wstring deep = root + L"\\deep";
  while (deep.size() < 290) {
    ASSERT_TRUE(CreateDirectoryW(LongForm(deep).c_str(), nullptr));
    deep += L"\\" + std::wstring(40, L'd');
  }
  ASSERT_TRUE(CreateDirectoryW(LongForm(deep).c_str(), nullptr));
  ASSERT_TRUE(Plant(deep + L"\\long path.exe", SampleKind::kVariantA));
  for (const size_t length : {257u, 258u, 259u}) {
    std::wstring tight;
    ASSERT_TRUE(MakeFolderOfLength(root + L"\\f" + std::to_wstring(length), length, &tight));
    ASSERT_TRUE(Plant(tight + L"\\infected.exe", SampleKind::kVariantB));
  }
  ASSERT_TRUE(Plant(root + L"\\clean.exe", SampleKind::kCleanImage));

  // The console program first, looking only; then the dialog's run, which repairs.
  std::string output;
  unsigned long status = 99;
  ASSERT_TRUE(testfs::RunAndCapture(OwnFolder() + "quelder-scan.exe", &output, &status, 120000,
                                    "--no-repair --json --quiet \"" + dir.path() + "\""));
  EXPECT_EQ(1u, status) << output;
  const std::set<std::string> lines = FindingPaths(output);

  RowPaths view;
  std::atomic<int> stop(0);
  const ScanServices services = {RealEngines(), nullptr, nullptr};
  CScanRun run(view, stop, services);
  std::vector<char> target(dir.path().begin(), dir.path().end());
  target.push_back('\0');
  run.Run(target.data(), PLATFORM_NT);

  EXPECT_EQ(7u, lines.size()) << output;
  EXPECT_EQ(lines, view.paths) << output;
  for (const std::string& path : lines) {
    EXPECT_EQ(std::string::npos, path.find('?')) << path;
    EXPECT_LT(path.size(), 260u) << path;
  }

  // One run of the dialog left nothing: the file with both variants lost both.
  ASSERT_TRUE(testfs::RunAndCapture(OwnFolder() + "quelder-scan.exe", &output, &status, 120000,
                                    "--no-repair --json --quiet \"" + dir.path() + "\""));
  EXPECT_EQ(0u, status) << output;
  restarttest::RemoveTree(root);
}

// A folder that nobody but root may list (the test run's fixture makes it): named in both, an
// error to the console program, its files no finding.
TEST(SameFiles, AFolderThatCannotBeListedIsNamedByBoth) {
  const std::string closed = std::string(QC_LINK_TREE) + "\\closed";
  const std::string shut = closed + "\\shut";
  if (GetFileAttributesA((closed + "\\open.exe").c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "no folder " << closed << ": the test run's fixture makes it";
  WIN32_FIND_DATAA entry;
  const HANDLE search = FindFirstFileA((shut + "\\*.*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    FindClose(search);
    GTEST_SKIP() << "this user may list any folder";
  }

  std::string output;
  unsigned long status = 99;
  ASSERT_TRUE(testfs::RunAndCapture(OwnFolder() + "quelder-scan.exe", &output, &status, 120000,
                                    "--json --quiet \"" + closed + "\""));
  EXPECT_EQ(2u, status) << output;
  std::vector<nlohmann::json> lines;
  std::istringstream text(output);
  std::string line;
  while (std::getline(text, line)) lines.push_back(nlohmann::json::parse(line, nullptr, false));
  ASSERT_EQ(2u, lines.size()) << output;
  EXPECT_EQ(nlohmann::json({{"type", "unreadable"}, {"path", shut}, {"kind", "folder"}}), lines[0])
      << output;
  EXPECT_EQ("summary", lines[1]["type"]) << output;
  EXPECT_EQ(2, lines[1]["exit_status"]) << output;

  RowPaths view;
  std::atomic<int> stop(0);
  CScanRun run(view, stop, {RealEngines(), nullptr, nullptr});
  std::vector<char> target(closed.begin(), closed.end());
  target.push_back('\0');
  run.Run(target.data(), PLATFORM_NT);
  EXPECT_EQ(std::vector<std::string>{shut + " | unable to read file"}, view.rows);
}

// A file that the walk reaches by its short form (its long path is too long for the system's
// narrow calls) is backed up under its long names, the ones a user knows; the backup folder
// is made by the run.
TEST(SameFiles, BackupOfAFileReachedByItsShortFormHasItsLongNames) {
  testfs::TempDir dir;
  // The operand's own path long, the file's path below it short enough for the backups.
  std::wstring operand;
  ASSERT_TRUE(MakeFolderOfLength(Wide(dir.path()) + L"\\operand", 200, &operand));
  const std::wstring below = L"Program Files Long Name\\Some Application Folder";
  ASSERT_TRUE(CreateDirectoryW(LongForm(operand + L"\\Program Files Long Name").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(LongForm(operand + L"\\" + below).c_str(), nullptr));
  const std::wstring file = operand + L"\\" + below + L"\\infected program.exe";
  ASSERT_GT(file.size(), 259u);
  ASSERT_TRUE(Plant(file, SampleKind::kVariantA));

  const std::string backups = dir.path() + "\\backups\\made";
  std::string output;
  unsigned long status = 99;
  ASSERT_TRUE(testfs::RunAndCapture(OwnFolder() + "quelder-scan.exe", &output, &status, 120000,
                                    "--quiet --backup \"" + backups + "\" \"" +
                                        std::string(operand.begin(), operand.end()) + "\""));
  EXPECT_EQ(1u, status) << output;
  std::vector<uint8_t> kept;
  EXPECT_TRUE(testfs::ReadAll(
      backups + "\\Program Files Long Name\\Some Application Folder\\infected program.exe", &kept))
      << output;
  EXPECT_EQ(-1, testfs::FirstDifference(testpe::MakeSampleFile(SampleKind::kVariantA).bytes, kept));
}

}  // namespace
