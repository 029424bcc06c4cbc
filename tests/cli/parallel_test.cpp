// Parallel runs and Ctrl-C, on larger trees.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/cli/run_scanner.h"
#include "tests/cli/scan_tree.h"
#include "tests/cli/test_account.h"
#include "tests/support/test_files.h"

namespace clitest {
namespace {

using testpe::SampleKind;

// The order sets which kind file number i gets, through i % 5. One full cycle gives four finding
// lines: one for A, one for B and two for the file with both.
const SampleKind kKinds[] = {SampleKind::kVariantA, SampleKind::kCleanImage, SampleKind::kVariantB,
                             SampleKind::kNotAnImage, SampleKind::kBothVariants};

// `count` files of every kind in turn, 25 to a folder.
std::vector<Planted> MixedTree(int count) {
  // File 49, for example, becomes d1/f49.exe with both variants, as 49 / 25 = 1 and 49 % 5 = 4.
  // Since 25 is a multiple of 5, a full folder holds five files of each kind.
  std::vector<Planted> files;
  for (int i = 0; i < count; ++i) {
    files.push_back(
        {"d" + std::to_string(i / 25) + "/f" + std::to_string(i) + ".exe", kKinds[i % 5]});
  }
  return files;
}

// Cuts the root off each line so that runs over two copies of a tree can be compared:
// root/d0/f0.exe becomes /d0/f0.exe. A line that does not begin with the root is marked and kept,
// so it makes the comparison fail instead of vanishing.
std::vector<std::string> LinesBelow(const ScanResult& result, const std::string& root) {
  std::vector<std::string> lines;
  for (const std::string& line : result.EventLines()) {
    lines.push_back(line.rfind(root, 0) == 0 ? line.substr(root.size()) : "outside: " + line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(ScannerParallelTest, EightJobsGiveTheSameFindingsAndRepairsAsOne) {
  testfs::TempDir dir;
  const std::vector<Planted> files = MixedTree(300);
  const std::string serial = dir.path() + "/serial";
  const std::string parallel = dir.path() + "/parallel";
  ASSERT_TRUE(PlantTree(serial, files));
  // Each run repairs what it scans, so both need an infected copy of their own.
  ASSERT_TRUE(PlantTree(parallel, files));

  const ScanResult one = RunScanner({"-q", "--jobs", "1", serial}, 300);
  const ScanResult eight = RunScanner({"-q", "--jobs", "8", parallel}, 300);
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(eight.status, 1);
  EXPECT_EQ(LinesBelow(one, serial), LinesBelow(eight, parallel));
  EXPECT_EQ(LinesBelow(eight, parallel).size(), 240u);  // A, B: 60 files each; both: 60 × 2
  for (const Planted& file : files) {
    // The lines could agree while a file was damaged, so the bytes left by the eight jobs are
    // compared too.
    ASSERT_EQ(StateOf(parallel + "/" + file.relative).bytes, Sample(file.kind).repaired)
        << file.relative;
  }
}

// Whoever lists a folder, every file is examined once and the run ends: trees deep, wide
// (many batches from one folder), sparse (many folders, most empty), and operands mixed.
TEST(ScannerParallelTest, EveryTreeShapeIsWalkedWholeByAnyNumberOfJobs) {
  struct Shape {
    const char* name;
    std::vector<std::string> files;     // below the tree
    std::vector<std::string> empties;   // empty folders below the tree
    std::vector<std::string> operands;  // below the tree; empty: the tree itself
  };
  Shape deep{"deep", {}, {}, {}};
  std::string chain;
  for (int level = 0; level < 120; ++level) {
    chain += "/l" + std::to_string(level);
    // The chain begins with a slash, which substr(1) removes: level 1 gives l0/l1/f.exe. With a
    // file on each level, a walk that stops early loses findings.
    deep.files.push_back(chain.substr(1) + "/f.exe");
  }
  Shape wide{"wide", {}, {}, {}};
  for (int i = 0; i < 700; ++i) wide.files.push_back("all/f" + std::to_string(i) + ".exe");
  Shape sparse{"sparse", {}, {}, {}};
  for (int i = 0; i < 200; ++i) {
    // For i = 10 this gives a1/b10/f.exe and the empty folder a1/e10. Nine top folders thus share
    // 200 folders with one file each and 200 with nothing.
    sparse.files.push_back("a" + std::to_string(i % 9) + "/b" + std::to_string(i) + "/f.exe");
    sparse.empties.push_back("a" + std::to_string(i % 9) + "/e" + std::to_string(i));
  }
  Shape mixed{"operands", {"x/1.exe", "x/2.exe", "y/z/3.exe", "y/4.exe", "5.exe"}, {"w"}, {}};
  // The file x/1.exe is given by name and met again through x, and must be reported once. Together
  // the operands reach all five files, so the expected list is the same as for a walk from the
  // root.
  mixed.operands = {"x/1.exe", "y", "w", "5.exe", "x"};
  for (const Shape& shape : {deep, wide, sparse, mixed}) {
    testfs::TempDir dir;
    const std::string root = dir.path() + "/tree";
    std::vector<Planted> planted;
    std::vector<std::string> expected;
    for (const std::string& file : shape.files) {
      planted.push_back({file, SampleKind::kVariantA});
      expected.push_back(FindingLine(root + "/" + file, kVariantA, "found"));
    }
    ASSERT_TRUE(PlantTree(root, planted)) << shape.name;
    for (const std::string& empty : shape.empties) ASSERT_TRUE(MakeFolders(root + "/" + empty));
    std::sort(expected.begin(), expected.end());
    // One tree serves all five job counts because --no-repair leaves the files infected.
    for (const char* jobs : {"1", "2", "3", "8", "16"}) {
      std::vector<std::string> args = {"--no-repair", "-q", "--jobs", jobs};
      if (shape.operands.empty()) args.push_back(root);
      for (const std::string& operand : shape.operands) args.push_back(root + "/" + operand);
      const ScanResult result = RunScanner(args, 120);
      ASSERT_EQ(result.status, 1) << shape.name << " --jobs " << jobs;
      std::vector<std::string> lines = result.EventLines();
      std::sort(lines.begin(), lines.end());
      // Comparing the sorted lists in full catches a file that was missed as well as one that two
      // jobs both examined.
      EXPECT_EQ(lines, expected) << shape.name << " --jobs " << jobs;
    }
  }
}

TEST(ScannerParallelTest, CtrlCStopsBetweenFilesWithASummaryAndStatus130) {
  testfs::TempDir dir;
  const std::string root = dir.path() + "/large";
  std::vector<Planted> files;
  for (int i = 0; i < 3000; ++i) {
    // Each file carries exactly one variant, so one finished repair means one line. The count at
    // the end of the test relies on this.
    files.push_back({"d" + std::to_string(i / 50) + "/f" + std::to_string(i) + ".exe",
                     i % 2 == 0 ? SampleKind::kVariantA : SampleKind::kVariantB});
  }
  ASSERT_TRUE(PlantTree(root, files));

  // Started without waiting for its end, unlike RunScanner, so that the test can watch the output
  // and send a signal while the scan is under way.
  CRunningScanner scanner({"--jobs", "4", root});
  // Interrupt once the first repairs are reported, while most files are still to come.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The deadline keeps the loop from spinning forever if no repair is reported. The signal is then
  // sent all the same, and the checks below decide.
  while (scanner.OutputSoFar().find("cleaned") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(kill(scanner.pid(), SIGINT), 0);
  const ScanResult result = scanner.Wait(120);
  // 130 is 128 plus 2, the number of SIGINT, as shells report a program ended by Ctrl-C.
  ASSERT_EQ(result.status, 130) << result.out.substr(0, 2000);
  EXPECT_NE(result.out.find("----- quelder-scan summary (interrupted) -----"), std::string::npos);
  EXPECT_LT(result.EventLines().size(), files.size()) << "the run was not stopped early";

  // Every file is whole: either as planted or repaired, never half written; and the lines
  // name exactly the files repaired.
  size_t repaired = 0;
  for (const Planted& file : files) {
    const testpe::SampleFile& sample = Sample(file.kind);
    const std::vector<uint8_t> bytes = StateOf(root + "/" + file.relative).bytes;
    const bool isRepaired = bytes == sample.repaired;
    // A file the interrupt cut off in the middle of a repair would match neither the planted nor
    // the repaired bytes.
    ASSERT_TRUE(isRepaired || bytes == sample.bytes) << file.relative << " was cut short";
    repaired += isRepaired ? 1 : 0;
  }
  // A repair without its line, or a line without its repair, would make the two counts differ.
  EXPECT_EQ(repaired, result.EventLines().size());
}

// Root has no limit on processes: the limited runs are another account's, on its own tree.
const CTestAccount* g_limitedAccount = nullptr;
rlim_t g_threadLimit = 0;

void BecomeLimitedAccount() {
  const struct rlimit limit = {g_threadLimit, g_threadLimit};
  if (!g_limitedAccount->Become() || setrlimit(RLIMIT_NPROC, &limit) != 0) _exit(126);
}

// A limit on processes that refuses some of the threads: the scan runs with those it could
// start, and says so; one that refuses every thread ends the run before any file is touched.
TEST(ScannerParallelTest, ALimitOnThreadsShrinksTheScanOrStopsItWithAnError) {
  CTestAccount account("qcthreads");
  if (!account.ok()) GTEST_SKIP() << "no account of the test's own can be made here";
  g_limitedAccount = &account;
  // A sanitized scanner's leak check at its end needs a thread of its own, which the limit
  // refuses; the scanner's own threads are what this test is about.
  setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
  struct Case {
    rlim_t threads;  // the limit, this process included (a sanitizer may take one more)
    const char* jobs;
    int status;
    const char* told;
    bool repaired;
  };
  const Case cases[] = {
      {4, "16", 1,
       "threads could be started (Resource temporarily unavailable); the scan runs with --jobs",
       true},
      {1, "16", 2, "not scanned: no thread could be started for the scan", false},
      {1, "1", 2, "not scanned: no thread could be started for the scan", false},
  };
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.threads) + " threads, --jobs " + c.jobs;
    testfs::TempDir dir;
    const std::string root = dir.path() + "/tree";
    const std::vector<Planted> files = MixedTree(100);
    ASSERT_TRUE(PlantTree(root, files));
    ASSERT_EQ(std::system(("chown -R " + account.name() + " " + dir.path()).c_str()), 0);
    g_threadLimit = c.threads;
    const ScanResult result = RunScanner({"-q", "--jobs", c.jobs, root}, 120, BecomeLimitedAccount);
    EXPECT_EQ(result.status, c.status) << name << "\n" << result.err;
    EXPECT_NE(result.err.find(c.told), std::string::npos) << name << "\n" << result.err;
    EXPECT_NE(result.out.find("----- quelder-scan summary"), std::string::npos) << name;
    for (const Planted& file : files) {
      const testpe::SampleFile& sample = Sample(file.kind);
      ASSERT_EQ(StateOf(root + "/" + file.relative).bytes,
                c.repaired ? sample.repaired : sample.bytes)
          << name << ": " << file.relative;
    }
  }
  unsetenv("LSAN_OPTIONS");
}

}  // namespace
}  // namespace clitest
