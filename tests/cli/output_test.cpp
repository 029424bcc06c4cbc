// The scanner's JSON lines, its exit statuses and its answers to bad arguments.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "cli/human_size.h"
#include "tests/cli/run_scanner.h"
#include "tests/cli/scan_tree.h"
#include "tests/support/test_files.h"

namespace clitest {
namespace {

using nlohmann::json;
using testpe::SampleKind;

// One tree holds both variants, a clean image, a name that needs JSON escaping and a link, so one
// run yields finding lines, a skipped line and a summary whose counts can be checked against them.
TEST(ScannerOutputTest, JsonLinesParseAndAgreeWithTheSummary) {
  testfs::TempDir dir;
  ASSERT_TRUE(PlantTree(dir.path(), {{"a.exe", SampleKind::kVariantA},
                                     {"b.exe", SampleKind::kVariantB},
                                     {"clean.exe", SampleKind::kCleanImage},
                                     {"name \"with\"\nnewline.exe", SampleKind::kVariantB}}));
  // The target is relative to the link's own folder, so the link leads to the planted a.exe.
  // Examined through the link, that file would count twice; the checks below want one finding of
  // variant A and one skipped entry.
  ASSERT_EQ(symlink("a.exe", (dir.path() + "/link").c_str()), 0);

  const ScanResult result = RunScanner({"--json", "--no-repair", "-q", dir.path()});
  EXPECT_EQ(result.status, 1);
  std::vector<json> objects;
  for (const std::string& line : result.Lines()) {
    // Parsing line by line also proves the escaping: a raw newline from the planted name would
    // break its object into pieces that are not valid JSON.
    ASSERT_TRUE(json::accept(line)) << line;
    objects.push_back(json::parse(line));
  }
  // Three infected files, the link and the summary make five; clean.exe gets no line of its own.
  ASSERT_EQ(objects.size(), 5u) << result.out;
  // Walk lines and worker lines may come in either order; the summary is last.
  std::map<std::string, json> byPath;
  // The bound i + 1 < size leaves out the summary. Keying by path is enough here because each
  // infected file carries one variant; a second line for the same path would replace the first.
  for (size_t i = 0; i + 1 < objects.size(); ++i) byPath[objects[i]["path"]] = objects[i];
  // Whole objects are compared, so an extra or missing key fails as well as a wrong value.
  EXPECT_EQ(byPath[dir.path() + "/a.exe"], (json{{"type", "finding"},
                                                 {"path", dir.path() + "/a.exe"},
                                                 {"variant", std::string(kVariantA)},
                                                 {"status", "found"}}));
  EXPECT_EQ(byPath[dir.path() + "/link"]["type"], std::string("skipped"));
  EXPECT_EQ(byPath[dir.path() + "/name \"with\"\nnewline.exe"]["variant"], std::string(kVariantB));
  const json& summary = objects[4];
  EXPECT_EQ(summary["type"], "summary");
  // The four planted files, clean.exe included; the link is counted under "skipped" instead.
  EXPECT_EQ(summary["files"], 4);
  EXPECT_EQ(summary["found"][kVariantA], 1);
  EXPECT_EQ(summary["found"][kVariantB], 2);
  EXPECT_EQ(summary["cleaned"], 0);
  EXPECT_EQ(summary["skipped"], 1);
  EXPECT_EQ(summary["exit_status"], 1);
  EXPECT_EQ(summary["interrupted"], false);
  EXPECT_TRUE(summary["elapsed_seconds"].is_number());
}

// The scan reads a few kilobytes of a program and the first block of any other file, whatever
// their sizes: the summary tells both figures apart.
TEST(ScannerOutputTest, SummaryTellsTheSizeOfTheFilesAndWhatWasReadOfThem) {
  testfs::TempDir dir;
  ASSERT_TRUE(PlantTree(
      dir.path(), {{"a.exe", SampleKind::kVariantA}, {"clean.exe", SampleKind::kCleanImage}}));
  // 16 MiB of one letter, large enough to dominate the total size.
  const std::vector<uint8_t> large(16u << 20, 'x');
  ASSERT_TRUE(testfs::WriteAll(dir.path() + "/large.txt", large));
  const uint64_t size = Sample(SampleKind::kVariantA).bytes.size() +
                        Sample(SampleKind::kCleanImage).bytes.size() + large.size();

  const ScanResult result = RunScanner({"--json", "--no-repair", "-q", dir.path()});
  ASSERT_EQ(result.status, 1) << result.out;
  const json summary = json::parse(result.Lines().back());
  EXPECT_EQ(summary["file_bytes"], size);
  ASSERT_TRUE(summary["bytes_read"].is_number_unsigned()) << summary;
  EXPECT_GT(summary["bytes_read"], 0u);
  // The bound is 1 MiB, a sixteenth of the large file alone, so reading that file whole would
  // exceed it.
  EXPECT_LT(summary["bytes_read"], 1u << 20) << "the large file was not read through";

  // The first run repaired nothing, so the tree is unchanged and the same total must appear in the
  // text form.
  const ScanResult text = RunScanner({"--no-repair", "-q", dir.path()});
  const std::vector<std::string> lines = text.Lines();
  // Gives the first line with this start, or a text naming the missing start, which then shows in
  // the failed check.
  const auto lineStarting = [&](const std::string& start) {
    for (const std::string& line : lines) {
      if (line.rfind(start, 0) == 0) return line;
    }
    return std::string("(no line " + start + ")");
  };
  EXPECT_EQ(lineStarting("Size of files examined:"),
            "Size of files examined:   " + HumanSize(size));
  // The expected line above comes from HumanSize itself; this checks separately that the total is
  // given in MiB.
  EXPECT_NE(HumanSize(size).find("MiB"), std::string::npos);
  const std::string read = lineStarting("Read from files:");
  EXPECT_NE(read.find("KiB"), std::string::npos) << read;
}

TEST(ScannerOutputTest, TextLineOfANameWithANewlineStaysOneLine) {
  testfs::TempDir dir;
  ASSERT_TRUE(PlantTree(dir.path(), {{"bad\nname.exe", SampleKind::kVariantA}}));
  const ScanResult result = RunScanner({"--no-repair", "-q", dir.path()});
  // The newline byte is written as the four characters \x0A. Comparing the whole list also fails
  // if the name splits the finding into two lines.
  EXPECT_EQ(result.EventLines(), std::vector<std::string>{FindingLine(
                                     dir.path() + "/bad\\x0Aname.exe", kVariantA, "found")});
}

// Every refused command line: exit status 2, a message, and the infected file untouched.
TEST(ScannerOutputTest, BadArgumentsExitWithTwoAndTouchNothing) {
  testfs::TempDir dir;
  ASSERT_TRUE(PlantTree(dir.path(), {{"a.exe", SampleKind::kVariantA}}));
  const std::string file = dir.path() + "/a.exe";
  const FileState before = StateOf(file);
  // Each row is a run of its own on the same planted file, which is never planted again. The first
  // row has no operand at all, and the lone --exclude lacks its value.
  const std::vector<std::vector<std::string>> commandLines = {
      {},
      {"--frobnicate", file},
      {"--jobs", "0", file},
      {"--jobs", "many", file},
      {"--backup", dir.path(), "--no-repair", file},
      {"--exclude"},
      // An empty value (an unset variable in a script) would mean no backup at all, or the
      // whole working folder left out.
      {"--backup", "", file},
      {"--exclude", "", file},
  };
  for (const std::vector<std::string>& args : commandLines) {
    std::string shown;
    for (const std::string& arg : args) shown += arg + " ";
    const ScanResult result = RunScanner(args);
    EXPECT_EQ(result.status, 2) << shown;
    // Empty standard output means not even a summary: the arguments are refused before anything is
    // reported.
    EXPECT_EQ(result.out, "") << shown;
    EXPECT_NE(result.err.find("quelder-scan: "), std::string::npos) << shown << result.err;
    EXPECT_TRUE(StateOf(file) == before) << shown;
  }
}

TEST(ScannerOutputTest, HelpExitsWithZero) {
  const ScanResult result = RunScanner({"--help"});
  EXPECT_EQ(result.status, 0);
  // Besides options, the help must explain words that appear in the output, such as the reasons
  // for skipping.
  for (const char* option :
       {"--no-repair", "--backup", "--exclude", "--json", "--jobs", "--one-file-system", "--quiet",
        "skipped (REASON)", "in use", "output file", "excluded", "\"error\" objects"}) {
    EXPECT_NE(result.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace clitest
