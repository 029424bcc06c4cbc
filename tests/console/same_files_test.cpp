// The dialog's scan run and quelder-scan.exe name the same files: one walk and one check, so
// that a fleet's console lines and a user's rows agree, also for names that the code page
// cannot spell, a folder reached by its short name, and a path of some 300 characters.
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

// The paths of the rows a run adds.
class RowPaths final : public CScanView {
 public:
  void BeginRun() override {}
  void ShowStatus(const char*) override {}
  void ShowFile(const char*) override {}
  void AddRow(const char* path, const char*) override { paths.insert(path); }
  void CountFinding() override {}
  int Findings() const override { return 0; }
  void EnableScanButtons(bool) override {}
  void ShowClosingMessage(const char*) override {}

  std::set<std::string> paths;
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

  EXPECT_EQ(4u, lines.size()) << output;
  EXPECT_EQ(lines, view.paths) << output;
  for (const std::string& path : lines) {
    EXPECT_EQ(std::string::npos, path.find('?')) << path;
    EXPECT_LT(path.size(), 260u) << path;
  }
  restarttest::RemoveTree(root);
}

}  // namespace
