// Files that are not what the engines expect of a file (native build): FIFOs, files of 4 GiB
// or more, a disk that refuses the repair's writes, and files another process holds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engines/variant_a/variant_a_engine.h"
#include "engines/variant_b/variant_b_engine.h"
#include "tests/engines/variant_a/variant_a_fixture.h"
#include "tests/support/file_holder.h"
#include "tests/support/sample_files.h"
#include "tests/support/test_files.h"

namespace {

using testpe::SampleKind;

// A hang fails the test instead of blocking the suite until its time-out.
class Deadline {
 public:
  explicit Deadline(unsigned seconds) { alarm(seconds); }
  ~Deadline() { alarm(0); }
};

std::vector<uint8_t> ReadPrefix(const std::string& path, size_t length) {
  std::vector<uint8_t> bytes(length);
  const int fd = open(path.c_str(), O_RDONLY);
  EXPECT_GE(fd, 0);
  if (fd < 0) return {};
  const ssize_t got = pread(fd, bytes.data(), length, 0);
  close(fd);
  bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return bytes;
}

TEST(SpecialFiles, AFifoIsUnreadableAndNeverBlocks) {
  testfs::TempDir dir;
  const std::string fifo = dir.File("pipe.exe");
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0644));
  Deadline deadline(20);
  // Columns: whether a writer holds the FIFO open (then the open would not block, the read would).
  for (bool writer : {false, true}) {
    const int fd = writer ? open(fifo.c_str(), O_RDWR | O_NONBLOCK) : -1;
    EXPECT_STREQ("VERDICT_UNREADABLE", VerdictName(CleanFileA(fifo.c_str()))) << writer;
    EXPECT_STREQ("VERDICT_UNREADABLE", VerdictName(CleanFileB(fifo.c_str()))) << writer;
    if (fd >= 0) close(fd);
  }
}

// A file of more than 4 GiB (sparse) with a sample at its start: variant A measures it with
// 64-bit positions and repairs it; variant B's 32-bit positions cannot measure it, so it is
// not repaired and not reported as repaired.
TEST(SpecialFiles, AFileOfMoreThanFourGigabytes) {
  constexpr off_t kLength = (static_cast<off_t>(1) << 32) + 4096;
  // Columns: kind, the driver, the verdict, whether the sample part is repaired.
  const struct {
    SampleKind kind;
    ScanVerdict (*clean)(const char*);
    const char* verdict;
    bool repaired;
  } cases[] = {
      {SampleKind::kVariantA, CleanFileA, "VERDICT_CLEANED", true},
      {SampleKind::kVariantB, CleanFileB, "VERDICT_CLEAN_FAILED", false},
  };
  for (const auto& c : cases) {
    testfs::TempDir dir;
    const std::string path = dir.File("big.exe");
    testpe::SampleFile sample;
    ASSERT_TRUE(testpe::WriteSampleFile(path, c.kind, &sample));
    if (truncate(path.c_str(), kLength) != 0) GTEST_SKIP() << "no sparse file of 4 GiB here";
    EXPECT_STREQ(c.verdict, VerdictName(c.clean(path.c_str()))) << SampleKindName(c.kind);
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_EQ(kLength, st.st_size) << "the length never changes";
    const std::vector<uint8_t> start = ReadPrefix(path, sample.bytes.size());
    EXPECT_EQ(-1, testfs::FirstDifference(start, c.repaired ? sample.repaired : sample.bytes))
        << SampleKindName(c.kind);
  }
}

// The disk refuses every write from the entry point on (a file-size limit below it, as a full
// disk refuses the blocks of a sparse file): no repair happened, so none is reported.
TEST(SpecialFiles, ARefusedRepairWriteIsNoRepair) {
  const struct {
    SampleKind kind;
    ScanVerdict (*clean)(const char*);
  } cases[] = {
      {SampleKind::kVariantA, CleanFileA},
      {SampleKind::kVariantB, CleanFileB},
  };
  for (const auto& c : cases) {
    testfs::TempDir dir;
    const std::string path = dir.File("full.exe");
    testpe::SampleFile sample;
    ASSERT_TRUE(testpe::WriteSampleFile(path, c.kind, &sample));
    struct rlimit old;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
    struct rlimit limited = old;
    limited.rlim_cur = 0x400;  // the start of .text, where the entry point lies
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &limited));
    const ScanVerdict verdict = c.clean(path.c_str());
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_STREQ("VERDICT_CLEAN_FAILED", VerdictName(verdict)) << SampleKindName(c.kind);
    // Once the disk takes writes again, the infection is still there to repair.
    EXPECT_STREQ("VERDICT_CLEANED", VerdictName(c.clean(path.c_str()))) << SampleKindName(c.kind);
  }
}

// A small file system of its own (root may mount one), removed with the object.
class SmallFileSystem {
 public:
  SmallFileSystem() {
    if (mount("qc-small", dir_.path().c_str(), "tmpfs", 0, "size=256k") == 0) mounted_ = true;
  }
  ~SmallFileSystem() {
    if (mounted_) umount(dir_.path().c_str());
  }
  bool mounted() const { return mounted_; }
  std::string File(const std::string& name) const { return dir_.File(name); }

 private:
  testfs::TempDir dir_;
  bool mounted_ = false;
};

// The full disk of a real system: the entry window runs into a block the file does not have
// yet (a hole of a sparse file), and the disk has no block left to give. The restore write
// cannot reach the file, which must not pass for a repair.
TEST(SpecialFiles, ARestoreWriteThatTheFullDiskRefusesIsNoRepair) {
  SmallFileSystem fs;
  if (!fs.mounted()) GTEST_SKIP() << "no file system of our own can be mounted here";
  testpe::ImageLayout layout = testpe::TwoSectionLayout(0x1000, variant_a_test::kDataRaw);
  layout.entryPointRva = 0x1000 + 0xB00;  // file offset 0xF00: the window crosses into 0x1000
  testpe::VariantAInfection inf = variant_a_test::DefaultInfection();
  inf.callPosition = 0x10;  // the call stays in the first block
  // Cell and body area behind the hole.
  inf.cellRva = 0x2000 + 0xC00;
  inf.bodyAreaRva = 0x2000 + 0xD00;
  const variant_a_test::Sample s = variant_a_test::MakeSample(inf, layout);
  const std::vector<uint8_t>& bytes = s.image.bytes();

  const std::string path = fs.File("sparse.exe");
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // Every block but the one at 0x1000, which stays a hole (it reads as zeros).
  ASSERT_EQ(0x1000, pwrite(fd, bytes.data(), 0x1000, 0));
  const size_t rest = bytes.size() - 0x2000;
  ASSERT_EQ(static_cast<ssize_t>(rest), pwrite(fd, bytes.data() + 0x2000, rest, 0x2000));
  close(fd);
  // Fill the disk.
  const std::string filler = fs.File("filler");
  const int fill = open(filler.c_str(), O_CREAT | O_WRONLY, 0644);
  const std::vector<uint8_t> block(4096, 0xAA);
  while (write(fill, block.data(), block.size()) > 0) {
  }
  close(fill);

  EXPECT_STREQ("VERDICT_CLEAN_FAILED", VerdictName(CleanFileA(path.c_str())));
}

// Another process holds the file: with read sharing (a running program) the repair cannot
// open it for writing; with none it cannot even be read. The file is never changed.
TEST(SpecialFiles, AFileHeldByAnotherProcess) {
  // Columns: kind, read sharing, the verdict.
  const struct {
    SampleKind kind;
    bool shareRead;
    const char* verdict;
  } cases[] = {
      {SampleKind::kVariantA, true, "VERDICT_LOCKED"},
      {SampleKind::kVariantA, false, "VERDICT_UNREADABLE"},
      {SampleKind::kVariantB, true, "VERDICT_LOCKED"},
      {SampleKind::kVariantB, false, "VERDICT_UNREADABLE"},
  };
  for (const auto& c : cases) {
    testfs::TempDir dir;
    const std::string path = dir.File("held.exe");
    testpe::SampleFile sample;
    ASSERT_TRUE(testpe::WriteSampleFile(path, c.kind, &sample));
    {
      testfs::FileHolder holder(path, c.shareRead);
      ASSERT_TRUE(holder.holding());
      const ScanVerdict verdict =
          c.kind == SampleKind::kVariantA ? CleanFileA(path.c_str()) : CleanFileB(path.c_str());
      EXPECT_STREQ(c.verdict, VerdictName(verdict))
          << SampleKindName(c.kind) << (c.shareRead ? ", read shared" : ", not shared");
    }
    std::vector<uint8_t> after;
    ASSERT_TRUE(testfs::ReadAll(path, &after));
    EXPECT_EQ(-1, testfs::FirstDifference(after, sample.bytes)) << SampleKindName(c.kind);
  }
}

}  // namespace
