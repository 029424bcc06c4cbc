// What a run leaves out, and how it goes on past an operand that is not there: --exclude
// paths, the scanner's own output files, and a missing operand beside good ones.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "tests/cli/run_scanner.h"
#include "tests/cli/scan_tree.h"
#include "tests/support/test_files.h"

namespace clitest {
namespace {

using nlohmann::json;
using testpe::SampleKind;

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

class LeftOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path() + "/tree";
    ASSERT_TRUE(PlantTree(root_, {{"a.exe", SampleKind::kVariantA},
                                  {"sub/b.exe", SampleKind::kVariantB},
                                  {"sub/deep/c.exe", SampleKind::kVariantA},
                                  {"other/d.exe", SampleKind::kVariantB}}));
  }
  std::string Found(const std::string& relative, const char* variant) const {
    return FindingLine(root_ + "/" + relative, variant, "found");
  }

  testfs::TempDir dir_;
  std::string root_;
};

// An excluded path is matched as a full path: absolute, "." and ".." resolved, however the
// operand and the exclude spell it; the walk names it once, as it spells its entries.
TEST_F(LeftOutTest, ExcludedFileOrFolderIsLeftOutWithEverythingBelowIt) {
  // An event line: the path below the tree ("" the tree itself) and what it says: variant A
  // or B found, or "excluded".
  struct Line {
    const char* path;
    const char* what;
  };
  const Line a = {"/a.exe", "A"}, b = {"/sub/b.exe", "B"}, c = {"/sub/deep/c.exe", "A"},
             d = {"/other/d.exe", "B"};
  // Columns: the case, the operands and the --exclude paths below the tree, the event lines,
  // the exit status.
  const struct {
    const char* name;
    std::vector<std::string> operands;
    std::vector<std::string> excludes;
    std::vector<Line> lines;
    int status;
  } cases[] = {
      {"a folder", {""}, {"/sub"}, {a, d, {"/sub", "excluded"}}, 1},
      {"a file", {""}, {"/a.exe"}, {{"/a.exe", "excluded"}, b, c, d}, 1},
      {"spelled otherwise", {""}, {"/./sub/../sub/"}, {a, d, {"/sub", "excluded"}}, 1},
      {"two, one deep",
       {""},
       {"/sub/deep", "/other"},
       {a, b, {"/sub/deep", "excluded"}, {"/other", "excluded"}},
       1},
      {"the operand itself", {""}, {""}, {{"", "excluded"}}, 0},
      {"a folder above the operand", {"/sub"}, {""}, {{"/sub", "excluded"}}, 0},
      {"named once for two operands", {"", ""}, {"/sub"}, {a, d, {"/sub", "excluded"}}, 1},
      {"outside every operand", {""}, {"/../elsewhere"}, {a, b, c, d}, 1},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    std::vector<std::string> args = {"-q", "--no-repair"};
    for (const std::string& exclude : t.excludes) {
      args.push_back("--exclude");
      args.push_back(root_ + exclude);
    }
    for (const std::string& operand : t.operands) args.push_back(root_ + operand);
    std::vector<std::string> expected;
    for (const Line& line : t.lines) {
      const std::string path = root_ + line.path;
      const std::string what = line.what;
      expected.push_back(what == "excluded"
                             ? path + ": skipped (excluded)"
                             : FindingLine(path, what == "A" ? kVariantA : kVariantB, "found"));
    }
    const ScanResult result = RunScanner(args);
    EXPECT_EQ(result.status, t.status) << result.out << result.err;
    EXPECT_EQ(Sorted(result.EventLines()), Sorted(expected)) << result.out;
  }
}

// An operand given relative to the working folder, an exclude given either way: the path
// left out is named as the walk spells its entries, from the operand as given.
TEST_F(LeftOutTest, ExcludedPathBelowARelativeOperandIsNamedAsTheWalkSpellsIt) {
  char* here = getcwd(nullptr, 0);
  ASSERT_NE(here, nullptr);
  std::string up;  // from the working folder to "/"
  for (const char* c = here; *c != '\0'; ++c) up += *c == '/' ? "../" : "";
  std::free(here);
  const std::string relative = up + root_.substr(1);
  const ScanResult result = RunScanner({"-q", "--no-repair", "--exclude", root_ + "/sub",
                                        "--exclude", relative + "/other", relative});
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  EXPECT_EQ(
      Sorted(result.EventLines()),
      Sorted({FindingLine(relative + "/a.exe", kVariantA, "found"),
              relative + "/other: skipped (excluded)", relative + "/sub: skipped (excluded)"}));
}

// The report file a run writes into the tree it scans, and its error file, are no files to
// examine: each gets a line, and what was written to them is the run's output alone.
TEST_F(LeftOutTest, OwnOutputFilesAreNeverExamined) {
  const std::string out = root_ + "/report.txt";
  const std::string err = root_ + "/sub/report.err";
  const ScanResult result = RunScannerInto({"-q", "--no-repair", root_}, out, err);
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  EXPECT_EQ(Sorted(result.EventLines()),
            Sorted({Found("a.exe", kVariantA), Found("sub/b.exe", kVariantB),
                    Found("sub/deep/c.exe", kVariantA), Found("other/d.exe", kVariantB),
                    out + ": skipped (output file)", err + ": skipped (output file)"}));
  EXPECT_EQ(result.err, "");
}

// A missing operand is an error of its own, on standard error and among the JSON lines; the
// other operands are scanned, and the summary ends the run.
TEST_F(LeftOutTest, MissingOperandIsAnErrorAndTheOthersAreScanned) {
  const std::string missing = dir_.path() + "/missing";
  const ScanResult result = RunScanner({"-q", "--no-repair", "--json", missing, root_ + "/sub"});
  EXPECT_EQ(result.status, 2) << result.out << result.err;
  EXPECT_EQ(result.err, "quelder-scan: " + missing + ": no such file or folder\n");
  std::vector<json> objects;
  for (const std::string& line : result.Lines()) {
    ASSERT_TRUE(json::accept(line)) << line;
    objects.push_back(json::parse(line));
  }
  ASSERT_EQ(objects.size(), 4u) << result.out;
  EXPECT_EQ(objects[0],
            (json{{"type", "error"}, {"path", missing}, {"message", "no such file or folder"}}));
  const json& summary = objects.back();
  EXPECT_EQ(summary["type"], "summary");
  EXPECT_EQ(summary["files"], 2);
  EXPECT_EQ(summary["errors"], 1);
  EXPECT_EQ(summary["exit_status"], 2);

  const ScanResult text = RunScanner({"-q", "--no-repair", root_ + "/sub", missing});
  EXPECT_EQ(text.status, 2);
  EXPECT_EQ(Sorted(text.EventLines()),
            Sorted({Found("sub/b.exe", kVariantB), Found("sub/deep/c.exe", kVariantA)}));
  EXPECT_NE(text.out.find("\nErrors:                   1\n"), std::string::npos) << text.out;
}

}  // namespace
}  // namespace clitest
