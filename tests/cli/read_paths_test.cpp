// The scanner reads files in batches through io_uring where the kernel takes it, and one
// system call at a time where it refuses it (an older kernel, a container, the kernel's
// io_uring_disabled): the same lines, the same counts and the same repairs either way, and
// the way taken told once with --verbose and in the JSON summary.
#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/read_ring.h"
#include "tests/cli/run_scanner.h"
#include "tests/cli/scan_tree.h"
#include "tests/support/test_files.h"

namespace clitest {
namespace {

using nlohmann::json;
using testpe::SampleKind;

#if defined(__x86_64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_AARCH64;
#endif

// In the child, before it becomes the scanner: io_uring_setup fails with `error`, as it does
// on a kernel without io_uring (ENOSYS) or in a container or under io_uring_disabled (EPERM).
void RefuseIoUringWith(unsigned error) {
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_io_uring_setup, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (error & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]),
                               filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    _exit(126);
  }
}
void NoIoUringInThisKernel() { RefuseIoUringWith(ENOSYS); }
void IoUringForbidden() { RefuseIoUringWith(EPERM); }

// A soft limit on open files below what a batch holds open (its hard limit above it).
void FewOpenFiles() {
  struct rlimit limit = {20, 4096};
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
}

bool RingsWorkHere() {
  std::string why;
  return CReadRing::Make(&why) != nullptr;
}

// A tree with every kind of file and entry, and more files in one folder than a batch holds.
void PlantEverything(const std::string& root, const std::string& outside) {
  ASSERT_TRUE(PlantTree(root, {{"clean.exe", SampleKind::kCleanImage},
                               {"notes.txt", SampleKind::kNotAnImage},
                               {"a.exe", SampleKind::kVariantA},
                               {"sub/b.exe", SampleKind::kVariantB},
                               {"sub/deeper/both.exe", SampleKind::kBothVariants},
                               {std::string(100, 'L') + "/" + std::string(100, 'M') + "/long.exe",
                                SampleKind::kVariantB}}));
  ASSERT_TRUE(testfs::WriteAll(root + "/far.exe", FarHeadersSample()));
  ASSERT_TRUE(testfs::WriteAll(root + "/empty", {}));
  ASSERT_TRUE(MakeFolders(root + "/many"));
  for (int i = 0; i < 40; ++i) {
    const SampleKind kind = i % 9 == 0 ? SampleKind::kVariantA : SampleKind::kNotAnImage;
    ASSERT_TRUE(testfs::WriteAll(root + "/many/f" + std::to_string(i), Sample(kind).bytes));
  }
  ASSERT_TRUE(MakeFolders(root + "/links"));
  ASSERT_EQ(link((root + "/a.exe").c_str(), (root + "/links/a-again.exe").c_str()), 0);
  ASSERT_TRUE(PlantTree(outside, {{"target.exe", SampleKind::kVariantA}}));
  ASSERT_EQ(symlink((outside + "/target.exe").c_str(), (root + "/links/to-outside.exe").c_str()),
            0);
  ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0644), 0);
}

// Every regular file below `root` with its bytes, by its path below `root` (links are not
// followed).
std::map<std::string, std::vector<uint8_t>>* g_contents = nullptr;
size_t g_rootLength = 0;
int TakeFile(const char* path, const struct stat* st, int, struct FTW*) {
  if (S_ISREG(st->st_mode)) (*g_contents)[path + g_rootLength] = StateOf(path).bytes;
  return 0;
}
std::map<std::string, std::vector<uint8_t>> Contents(const std::string& root) {
  std::map<std::string, std::vector<uint8_t>> contents;
  g_contents = &contents;
  g_rootLength = root.size();
  nftw(root.c_str(), TakeFile, 16, FTW_PHYS);
  g_contents = nullptr;
  return contents;
}

// With more jobs, which name of the file with two (a.exe, links/a-again.exe) is met first,
// and so named in its line and its backup, is a race.
std::string OneNameForTheLinkedFile(std::string text) {
  const std::string other = "/links/a-again.exe";
  const size_t at = text.find(other);
  if (at != std::string::npos) text.replace(at, other.size(), "/a.exe");
  return text;
}

// What a run printed, with its tree's root taken out of every path, and the summary without
// what differs from run to run (times, what was read) and the way the files were read.
struct Printed {
  int status = -1;
  std::vector<std::string> lines;
  json summary;
};
Printed Normalised(const ScanResult& result, const std::string& root, bool inOrder) {
  Printed printed;
  printed.status = result.status;
  for (std::string line : result.EventLines()) {
    for (size_t at; (at = line.find(root)) != std::string::npos;)
      line.replace(at, root.size(), "ROOT");
    if (!inOrder) line = OneNameForTheLinkedFile(line);
    printed.lines.push_back(line);
  }
  if (!inOrder) std::sort(printed.lines.begin(), printed.lines.end());
  const std::vector<std::string> all = result.Lines();
  if (!all.empty() && json::accept(all.back())) {
    printed.summary = json::parse(all.back());
    for (const char* varies :
         {"elapsed_seconds", "files_per_second", "bytes_read", "batched_reads"})
      printed.summary.erase(varies);
  }
  return printed;
}

// Options (columns: what is asked, how many jobs); each case runs on two copies of the
// tree, one scanned through the ring and one where the kernel refuses it.
TEST(ScannerReadPathsTest, BatchedAndOneCallAtATimeGiveTheSameLinesCountsAndRepairs) {
  if (!RingsWorkHere()) GTEST_SKIP() << "io_uring refused here: both runs would read alike";
  struct Case {
    std::vector<std::string> options;
    const char* jobs;
  } cases[] = {
      {{"--no-repair", "--json"}, "1"},
      {{"--no-repair"}, "8"},
      {{"--json"}, "1"},
      {{}, "8"},
      {{"--json"}, "64"},
      {{"--backup", ""}, "8"},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& option : c.options) label += option + " ";
    SCOPED_TRACE(label + "--jobs " + c.jobs);
    testfs::TempDir dir;
    std::map<std::string, std::vector<uint8_t>> after[2];
    std::map<std::string, std::vector<uint8_t>> backups[2];
    Printed printed[2];
    for (int path = 0; path < 2; ++path) {
      const std::string root = dir.path() + (path == 0 ? "/ring" : "/calls");
      const std::string backup = dir.path() + (path == 0 ? "/ring-backup" : "/calls-backup");
      PlantEverything(root, dir.path() + "/outside" + std::to_string(path));
      ASSERT_EQ(mkdir(backup.c_str(), 0700), 0);
      std::vector<std::string> args = {"-q", "--jobs", c.jobs};
      for (const std::string& option : c.options) args.push_back(option.empty() ? backup : option);
      args.push_back(root);
      const ScanResult result = RunScanner(args, 60, path == 0 ? nullptr : NoIoUringInThisKernel);
      printed[path] = Normalised(result, root, std::string(c.jobs) == "1");
      after[path] = Contents(root);
      for (const auto& kept : Contents(backup)) {
        const bool inOrder = std::string(c.jobs) == "1";
        backups[path][inOrder ? kept.first : OneNameForTheLinkedFile(kept.first)] = kept.second;
      }
    }
    EXPECT_EQ(printed[0].status, printed[1].status);
    EXPECT_EQ(printed[0].lines, printed[1].lines);
    EXPECT_EQ(printed[0].summary, printed[1].summary);
    EXPECT_EQ(after[0], after[1]) << "the repairs differ";
    EXPECT_EQ(backups[0], backups[1]);
    // Something was found in each, so the comparison is not of two empty scans.
    EXPECT_GE(printed[0].lines.size(), 8u);
  }
}

TEST(ScannerReadPathsTest, ASoftLimitOnOpenFilesBelowABatchIsRaisedNotMetWithUnreadableFiles) {
  testfs::TempDir dir;
  for (int i = 0; i < 40; ++i) {
    const SampleKind kind = i % 20 == 0 ? SampleKind::kVariantB : SampleKind::kNotAnImage;
    ASSERT_TRUE(testfs::WriteAll(dir.path() + "/f" + std::to_string(i), Sample(kind).bytes));
  }
  for (const char* jobs : {"1", "8"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    const ScanResult result =
        RunScanner({"-q", "--no-repair", "--jobs", jobs, dir.path()}, 60, FewOpenFiles);
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    std::vector<std::string> lines = result.EventLines();
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines,
              (std::vector<std::string>{FindingLine(dir.path() + "/f0", kVariantB, "found"),
                                        FindingLine(dir.path() + "/f20", kVariantB, "found")}));
  }
}

TEST(ScannerReadPathsTest, TheWayFilesAreReadIsToldOnceWithVerboseAndInTheJsonSummary) {
  testfs::TempDir dir;
  ASSERT_TRUE(PlantTree(
      dir.path(), {{"a.exe", SampleKind::kVariantA}, {"notes.txt", SampleKind::kNotAnImage}}));
  struct Case {
    ChildSetup setup;
    bool batched;
    const char* told;  // the line on standard error
  } cases[] = {
      {nullptr, true, "quelder-scan: files are read in batches through io_uring\n"},
      {NoIoUringInThisKernel, false,
       "quelder-scan: io_uring refused: Function not implemented; files are read one system "
       "call at a time\n"},
      {IoUringForbidden, false,
       "quelder-scan: io_uring refused: Operation not permitted; files are read one system "
       "call at a time\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    if (c.setup == nullptr && !RingsWorkHere()) continue;
    for (const bool verbose : {true, false}) {
      std::vector<std::string> args = {"-q", "--json", "--no-repair", dir.path()};
      if (verbose) args.insert(args.begin(), "--verbose");
      const ScanResult result = RunScanner(args, 60, c.setup);
      EXPECT_EQ(result.status, 1) << result.err;
      EXPECT_EQ(result.err, verbose ? c.told : "");
      const std::vector<std::string> lines = result.Lines();
      ASSERT_FALSE(lines.empty());
      const json summary = json::parse(lines.back());
      EXPECT_EQ(summary["batched_reads"], c.batched);
      EXPECT_EQ(summary["found"][kVariantA], 1);
      // What the ring read counts as read, as what a read call gives does.
      EXPECT_GT(summary["bytes_read"], 0u);
    }
  }
}

}  // namespace
}  // namespace clitest
