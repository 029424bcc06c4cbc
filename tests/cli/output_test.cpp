// The scanner's JSON lines, its exit statuses and its answers to bad arguments.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "tests/cli/run_scanner.h"
#include "tests/cli/scan_tree.h"
#include "tests/support/test_files.h"

namespace clitest {
namespace {

using nlohmann::json;
using testpe::SampleKind;

TEST(ScannerOutputTest, JsonLinesParseAndAgreeWithTheSummary) {
  testfs::TempDir dir;
  ASSERT_TRUE(PlantTree(dir.path(), {{"a.exe", SampleKind::kVariantA},
                                     {"b.exe", SampleKind::kVariantB},
                                     {"clean.exe", SampleKind::kCleanImage},
                                     {"name \"with\"\nnewline.exe", SampleKind::kVariantB}}));
  ASSERT_EQ(symlink("a.exe", (dir.path() + "/link").c_str()), 0);

  const ScanResult result = RunScanner({"--json", "--no-repair", "-q", dir.path()});
  EXPECT_EQ(result.status, 1);
  std::vector<json> objects;
  for (const std::string& line : result.Lines()) {
    ASSERT_TRUE(json::accept(line)) << line;
    objects.push_back(json::parse(line));
  }
  ASSERT_EQ(objects.size(), 5u) << result.out;
  // Walk lines and worker lines may come in either order; the summary is last.
  std::map<std::string, json> byPath;
  for (size_t i = 0; i + 1 < objects.size(); ++i) byPath[objects[i]["path"]] = objects[i];
  EXPECT_EQ(byPath[dir.path() + "/a.exe"], (json{{"type", "finding"},
                                                 {"path", dir.path() + "/a.exe"},
                                                 {"variant", std::string(kVariantA)},
                                                 {"status", "found"}}));
  EXPECT_EQ(byPath[dir.path() + "/link"]["type"], std::string("skipped"));
  EXPECT_EQ(byPath[dir.path() + "/name \"with\"\nnewline.exe"]["variant"], std::string(kVariantB));
  const json& summary = objects[4];
  EXPECT_EQ(summary["type"], "summary");
  EXPECT_EQ(summary["files"], 4);
  EXPECT_EQ(summary["found"][kVariantA], 1);
  EXPECT_EQ(summary["found"][kVariantB], 2);
  EXPECT_EQ(summary["cleaned"], 0);
  EXPECT_EQ(summary["skipped"], 1);
  EXPECT_EQ(summary["exit_status"], 1);
  EXPECT_EQ(summary["interrupted"], false);
  EXPECT_TRUE(summary["elapsed_seconds"].is_number());
}

TEST(ScannerOutputTest, TextLineOfANameWithANewlineStaysOneLine) {
  testfs::TempDir dir;
  ASSERT_TRUE(PlantTree(dir.path(), {{"bad\nname.exe", SampleKind::kVariantA}}));
  const ScanResult result = RunScanner({"--no-repair", "-q", dir.path()});
  EXPECT_EQ(result.EventLines(), std::vector<std::string>{FindingLine(
                                     dir.path() + "/bad\\x0Aname.exe", kVariantA, "found")});
}

// Every refused command line: exit status 2, a message, and the infected file untouched.
TEST(ScannerOutputTest, BadArgumentsExitWithTwoAndTouchNothing) {
  testfs::TempDir dir;
  ASSERT_TRUE(PlantTree(dir.path(), {{"a.exe", SampleKind::kVariantA}}));
  const std::string file = dir.path() + "/a.exe";
  const FileState before = StateOf(file);
  const std::vector<std::vector<std::string>> commandLines = {
      {},
      {"--frobnicate", file},
      {"--jobs", "0", file},
      {"--jobs", "many", file},
      {file, dir.path() + "/missing"},
      {"--backup", dir.path() + "/missing", file},
      {"--backup", dir.path(), "--no-repair", file},
  };
  for (const std::vector<std::string>& args : commandLines) {
    std::string shown;
    for (const std::string& arg : args) shown += arg + " ";
    const ScanResult result = RunScanner(args);
    EXPECT_EQ(result.status, 2) << shown;
    EXPECT_EQ(result.out, "") << shown;
    EXPECT_NE(result.err.find("quelder-scan: "), std::string::npos) << shown << result.err;
    EXPECT_TRUE(StateOf(file) == before) << shown;
  }
}

TEST(ScannerOutputTest, HelpExitsWithZero) {
  const ScanResult result = RunScanner({"--help"});
  EXPECT_EQ(result.status, 0);
  for (const char* option :
       {"--no-repair", "--backup", "--json", "--jobs", "--one-file-system", "--quiet"}) {
    EXPECT_NE(result.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace clitest
