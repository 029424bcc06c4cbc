// The progress line on a terminal: shown while standard error is one, never with --quiet or
// on a file, never inside a line of standard output, and gone before the summary.
#include <gtest/gtest.h>

#include <algorithm>

#include "cli/progress_text.h"
#include "tests/cli/run_scanner.h"
#include "tests/cli/scan_tree.h"
#include "tests/cli/terminal_run.h"
#include "tests/support/test_files.h"

namespace clitest {
namespace {

using testpe::SampleKind;

// What the scanner writes to take the progress line away: back to the line's start, and
// erase to its end.
const char kWipe[] = "\r\033[K";

// The terminal's bytes in the order they came: progress texts (no newline, taken away by a
// wipe) and whole lines.
struct TerminalStream {
  std::vector<std::string> progress;
  std::vector<std::string> lines;
  size_t firstSummaryLine = std::string::npos;  // index into lines
  size_t linesBeforeLastProgress = 0;           // lines written before the last progress text
  bool progressLeftShown = false;               // a progress text no wipe took away
};

TerminalStream Parse(const std::string& bytes) {
  TerminalStream stream;
  const std::string wipe = kWipe;
  for (size_t at = 0; at < bytes.size();) {
    if (bytes.compare(at, wipe.size(), wipe) == 0) {
      at += wipe.size();
      continue;
    }
    const size_t newline = bytes.find('\n', at);
    const size_t nextWipe = bytes.find(wipe, at);
    if (newline != std::string::npos && newline < nextWipe) {
      const std::string line = bytes.substr(at, newline - at);
      if (line.rfind("----- quelder-scan summary", 0) == 0 &&
          stream.firstSummaryLine == std::string::npos) {
        stream.firstSummaryLine = stream.lines.size();
      }
      stream.lines.push_back(line);
      at = newline + 1;
      continue;
    }
    stream.progress.push_back(bytes.substr(at, nextWipe - at));
    stream.linesBeforeLastProgress = stream.lines.size();
    if (nextWipe == std::string::npos) {
      stream.progressLeftShown = true;
      break;
    }
    at = nextWipe;
  }
  return stream;
}

class ProgressLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path() + "/volume";
    const SampleKind kinds[] = {SampleKind::kVariantA, SampleKind::kCleanImage,
                                SampleKind::kVariantB, SampleKind::kNotAnImage,
                                SampleKind::kBothVariants};
    std::vector<Planted> files;
    for (int i = 0; i < 1500; ++i) {
      const std::string relative = "d" + std::to_string(i / 30) + "/f" + std::to_string(i);
      const SampleKind kind = kinds[i % 5];
      files.push_back({relative, kind});
      const std::string path = root_ + "/" + relative;
      if (kind == SampleKind::kVariantA || kind == SampleKind::kBothVariants) {
        expected_.push_back(FindingLine(path, kVariantA, "cleaned"));
      }
      if (kind == SampleKind::kVariantB || kind == SampleKind::kBothVariants) {
        expected_.push_back(FindingLine(path, kVariantB, "cleaned"));
      }
    }
    std::sort(expected_.begin(), expected_.end());
    ASSERT_TRUE(PlantTree(root_, files));
  }

  testfs::TempDir dir_;
  std::string root_;
  std::vector<std::string> expected_;  // the finding lines, sorted
};

TEST_F(ProgressLineTest, ShownOnATerminalNeverInsideALineAndGoneBeforeTheSummary) {
  // Both streams on one terminal, as a person running it sees them.
  const TerminalRun run = RunScannerOnTerminal({"--jobs", "2", root_}, true, true);
  ASSERT_EQ(run.status, 1) << run.terminal.substr(0, 2000);
  const TerminalStream stream = Parse(run.terminal);
  ASSERT_FALSE(stream.progress.empty()) << "no progress line was shown";
  for (const std::string& text : stream.progress) {
    EXPECT_NE(text.find(" files of "), std::string::npos) << text;
    EXPECT_LT(text.size(), 200u) << "wider than the terminal: " << text;
  }
  EXPECT_FALSE(stream.progressLeftShown) << stream.progress.back();
  ASSERT_NE(stream.firstSummaryLine, std::string::npos) << run.terminal.substr(0, 2000);
  EXPECT_LE(stream.linesBeforeLastProgress, stream.firstSummaryLine)
      << "a progress line came after the summary began";
  // Every line arrived whole: the finding lines are exactly the repairs made.
  std::vector<std::string> findings = stream.lines;
  findings.resize(stream.firstSummaryLine);
  std::sort(findings.begin(), findings.end());
  EXPECT_EQ(findings, expected_);
  EXPECT_EQ(stream.lines.size() - stream.firstSummaryLine, 13u) << "the summary's lines";
}

TEST_F(ProgressLineTest, AbsentWhenStandardErrorIsNoTerminalAndWithQuiet) {
  // Columns: the arguments, whether standard error is the terminal (standard output always is).
  const struct {
    std::vector<std::string> args;
    bool stderrOnTerminal;
  } cases[] = {
      {{"--no-repair", root_}, false},
      {{"--no-repair", "--quiet", root_}, true},
      {{"--no-repair", "-q", "--json", root_}, true},
  };
  for (const auto& c : cases) {
    const std::string shown = c.args[1] + (c.stderrOnTerminal ? ", stderr a terminal" : "");
    const TerminalRun run = RunScannerOnTerminal(c.args, true, c.stderrOnTerminal);
    EXPECT_EQ(run.status, 1) << shown;
    EXPECT_EQ(run.terminal.find('\r'), std::string::npos) << shown;
    EXPECT_EQ(run.terminal.find(" files of "), std::string::npos) << shown;
    EXPECT_EQ(run.file, "") << shown << ": nothing on the other stream";
    const TerminalStream stream = Parse(run.terminal);
    EXPECT_TRUE(stream.progress.empty()) << shown;
    EXPECT_GT(stream.lines.size(), expected_.size()) << shown;
  }
}

// Every width of terminal, also those that leave the folder a column or two beside the
// counts: one line narrower than the terminal, the folder cut at its start or left out.
TEST(ProgressText, FitsEveryWidthOfTerminal) {
  ScanTotals totals;
  const std::string folder = "/some/folder/being/walked";
  const size_t counts = ProgressText(totals, 1.0, "98 bytes", "", 1000).size();
  for (size_t width = 0; width < counts + folder.size() + 8; ++width) {
    std::string text;
    ASSERT_NO_THROW(text = ProgressText(totals, 1.0, "98 bytes", folder, width)) << width;
    EXPECT_LT(text.size(), std::max<size_t>(width, 1)) << width << ": " << text;
  }
}

}  // namespace
}  // namespace clitest
