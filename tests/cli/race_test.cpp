// The scanner runs as root over a tree that another account changes while it runs: that
// account swaps a folder of the tree for a link to a folder outside it, as fast as it can.
// Root must repair only files of the tree, and say "cleaned" only of a file it repaired.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <sstream>

#include "tests/cli/run_scanner.h"
#include "tests/cli/scan_tree.h"
#include "tests/cli/test_account.h"
#include "tests/support/test_files.h"

namespace clitest {
namespace {

using testpe::SampleKind;

// The tree's folder "d" and the attacker's link "l" to the outside folder take each other's
// names, and "x" holds the folder while the plain renames move the link onto "d".
const char* const kSwappedNames[] = {"d", "l", "x"};

// What the swapped folder holds, and the outside folder under the same names.
std::vector<Planted> SwappedFolderFiles() {
  const SampleKind kinds[] = {SampleKind::kVariantA, SampleKind::kVariantB,
                              SampleKind::kCleanImage};
  std::vector<Planted> files;
  // More than a batch (32 files) in each folder, so that other threads than the one that
  // listed them examine some.
  for (int i = 0; i < 48; ++i) {
    files.push_back({"f" + std::to_string(i) + ".exe", kinds[i % 3]});
    files.push_back({"s/g" + std::to_string(i) + ".exe", kinds[i % 3]});
  }
  return files;
}

// The racer: another account that swaps "d" and "l" in the tree until it is stopped, by
// exchanges (renameat2 RENAME_EXCHANGE) and by plain renames in turn.
class CRacer {
 public:
  CRacer(const CTestAccount& account, const std::string& tree) {
    int ready[2];
    if (pipe(ready) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      close(ready[0]);
      const int t = account.Become() ? open(tree.c_str(), O_RDONLY | O_DIRECTORY) : -1;
      const char started = t >= 0 ? 1 : 0;
      if (write(ready[1], &started, 1) != 1 || t < 0) _exit(1);
      for (;;) {
        renameat2(t, "d", t, "l", RENAME_EXCHANGE);
        renameat2(t, "d", t, "l", RENAME_EXCHANGE);
        renameat(t, "d", t, "x");
        renameat(t, "l", t, "d");
        renameat(t, "d", t, "l");
        renameat(t, "x", t, "d");
      }
    }
    close(ready[1]);
    char started = 0;
    m_running = m_pid > 0 && read(ready[0], &started, 1) == 1 && started == 1;
    close(ready[0]);
  }
  ~CRacer() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  CRacer(const CRacer&) = delete;
  CRacer& operator=(const CRacer&) = delete;
  bool running() const { return m_running; }

 private:
  pid_t m_pid = -1;
  bool m_running = false;
};

// Puts the folder back under "d" and the link under "l", wherever the racer left them.
bool Restore(const std::string& tree) {
  std::string folder, link;
  for (const char* name : kSwappedNames) {
    struct stat st;
    if (lstat((tree + "/" + name).c_str(), &st) != 0) continue;
    (S_ISDIR(st.st_mode) ? folder : link) = name;
  }
  if (folder.empty() || link.empty()) return false;
  const int t = open(tree.c_str(), O_RDONLY | O_DIRECTORY);
  bool put = t >= 0;
  if (put && folder == "l") put = renameat2(t, "d", t, "l", RENAME_EXCHANGE) == 0;
  if (put && folder == "x") {
    put = (link != "d" || renameat(t, "d", t, "l") == 0) && renameat(t, "x", t, "d") == 0;
  }
  if (t >= 0) close(t);
  return put;
}

struct RaceFigures {
  int scans = 0;
  int scansChangingOutside = 0;
  int outsideFilesChanged = 0;
  int cleanedLines = 0;
  int falseCleanedLines = 0;  // the file named is not a tree file repaired by the scan
  std::string firstFalseLine;
  std::string Text() const {
    std::ostringstream text;
    text << "outside files changed in " << scansChangingOutside << " of " << scans << " scans ("
         << outsideFilesChanged << " files); " << falseCleanedLines << " of " << cleanedLines
         << " \"cleaned\" lines untrue" << (firstFalseLine.empty() ? "" : ", such as: ")
         << firstFalseLine;
    return text.str();
  }
};

class ScannerRaceTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "the scanner runs as root, the racer as another account";
    account_.reset(new CTestAccount("qcrace30"));
    if (!account_->ok()) GTEST_SKIP() << "no account could be made (useradd)";
    // The attacker reaches his tree through the test's folder, which is root's.
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    tree_ = dir_.path() + "/tree";
    outside_ = dir_.path() + "/outside";
    ASSERT_TRUE(PlantTree(tree_ + "/d", files_));
    ASSERT_TRUE(PlantTree(tree_ + "/other", files_));
    ASSERT_TRUE(PlantTree(outside_, files_));
    ASSERT_EQ(symlink(outside_.c_str(), (tree_ + "/l").c_str()), 0);
    for (const std::string& owned : {tree_, tree_ + "/d", tree_ + "/d/s", tree_ + "/l"}) {
      ASSERT_EQ(lchown(owned.c_str(), account_->uid(), account_->gid()), 0) << owned;
    }
    for (const Planted& file : files_) {
      const std::string path = tree_ + "/d/" + file.relative;
      ASSERT_EQ(chown(path.c_str(), account_->uid(), account_->gid()), 0);
      outsideBefore_[file.relative] = StateOf(outside_ + "/" + file.relative);
    }
  }

  // One scan under the racer; its figures go into `figures`, and everything is as planted
  // again afterwards.
  void ScanOnce(const char* jobs, RaceFigures* figures) {
    ScanResult result;
    {
      CRacer racer(*account_, tree_);
      ASSERT_TRUE(racer.running());
      std::vector<std::string> args = {"-q", tree_};
      if (*jobs != '\0') args.insert(args.begin(), {"--jobs", jobs});
      result = RunScanner(args, 60);
    }
    ASSERT_TRUE(Restore(tree_));
    ASSERT_NE(result.status, -1) << "the scan did not end";
    ++figures->scans;
    int changed = 0;
    for (const Planted& file : files_) {
      const std::string path = outside_ + "/" + file.relative;
      if (StateOf(path) == outsideBefore_[file.relative]) continue;
      ++changed;
      ASSERT_TRUE(testfs::WriteAll(path, Sample(file.kind).bytes));
      outsideBefore_[file.relative] = StateOf(path);
    }
    figures->outsideFilesChanged += changed;
    figures->scansChangingOutside += changed > 0 ? 1 : 0;
    for (const std::string& line : result.EventLines()) JudgeLine(line, figures);
    for (const std::string& folder : {"/d/", "/other/"}) {
      for (const Planted& file : files_) {
        const std::string path = tree_ + folder + file.relative;
        if (StateOf(path).bytes != Sample(file.kind).bytes) {
          ASSERT_TRUE(testfs::WriteAll(path, Sample(file.kind).bytes));
        }
      }
    }
  }

  // A "cleaned" line must name a file of the tree, as it was named while the scan listed
  // it (the folder under any of the racer's names), that carried a variant and is repaired.
  void JudgeLine(const std::string& line, RaceFigures* figures) const {
    const size_t status = line.rfind(" cleaned");
    if (status == std::string::npos || status + 8 != line.size()) return;
    ++figures->cleanedLines;
    const std::string path = line.substr(0, line.find(": Win32.Quelder."));
    bool right = false;
    if (path.rfind(tree_ + "/", 0) == 0) {
      std::string relative = path.substr(tree_.size() + 1);
      const std::string top = relative.substr(0, relative.find('/'));
      if (top != "other") {
        for (const char* name : kSwappedNames) {
          if (top == name) relative = "d" + relative.substr(top.size());
        }
      }
      for (const Planted& file : files_) {
        if (relative.substr(relative.find('/') + 1) != file.relative) continue;
        right = file.kind != SampleKind::kCleanImage &&
                StateOf(tree_ + "/" + relative).bytes == Sample(file.kind).repaired;
      }
    }
    if (right) return;
    ++figures->falseCleanedLines;
    if (figures->firstFalseLine.empty()) figures->firstFalseLine = line;
  }

  testfs::TempDir dir_;
  std::unique_ptr<CTestAccount> account_;
  std::string tree_;
  std::string outside_;
  const std::vector<Planted> files_ = SwappedFolderFiles();
  std::map<std::string, FileState> outsideBefore_;
};

TEST_P(ScannerRaceTest, RootRepairsOnlyFilesOfTheTreeWhileAnotherAccountSwapsItsFolders) {
  constexpr int kScans = 50;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
  RaceFigures figures;
  for (int scan = 0; scan < kScans; ++scan) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "after " << figures.Text();
    ASSERT_NO_FATAL_FAILURE(ScanOnce(GetParam(), &figures));
  }
  std::printf("%s%s: %s\n", *GetParam() != '\0' ? "--jobs " : "default --jobs", GetParam(),
              figures.Text().c_str());
  EXPECT_EQ(figures.outsideFilesChanged, 0) << figures.Text();
  EXPECT_EQ(figures.falseCleanedLines, 0) << figures.Text();
}

// One job, and the default ("": 64 jobs, or one per core when there are more).
INSTANTIATE_TEST_SUITE_P(Jobs, ScannerRaceTest, ::testing::Values("1", ""));

}  // namespace
}  // namespace clitest
