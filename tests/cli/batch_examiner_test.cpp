// A batch of files through the ring, as a worker examines it: the same outcomes as one system
// call at a time, and a read of the ring that fails or comes back short makes the file
// unreadable, never clean, never repaired.
#include "cli/batch_examiner.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/cli/scan_tree.h"
#include "tests/support/test_files.h"

namespace clitest {
namespace {

using testpe::SampleKind;

// The files of one folder, listed in this thread's table, as the walk hands them on.
class ListedBatch {
 public:
  explicit ListedBatch(const std::string& folder) {
    m_table.Enter(false);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) m_folder = std::make_shared<const COpenFolder>(fd, &m_table);
    m_prefix = folder + "/";
  }
  ~ListedBatch() {
    m_files.clear();
    m_folder.reset();
    m_table.Leave();
  }
  void Add(const std::string& name) {
    WalkFile file;
    file.path = m_prefix + name;
    file.relativeAt = m_prefix.size();
    file.nameAt = m_prefix.size();
    file.folder = m_folder;
    m_files.push_back(file);
  }
  const FileBatch& files() const { return m_files; }

 private:
  CDescriptorTable m_table;
  std::shared_ptr<const COpenFolder> m_folder;
  std::string m_prefix;
  FileBatch m_files;
};

// Where this kernel (or a sandbox around the tests) refuses io_uring, there is no ring to
// test; the scanner's fallback has tests of its own.
bool RingsWork() {
  std::string why;
  return CReadRing::Make(&why) != nullptr;
}

struct Examined {
  std::vector<FileOutcome> outcomes;  // in the batch's order
};

Examined ThroughTheRing(const FileBatch& files, const ExamineSettings& settings) {
  Examined examined;
  std::string why;
  std::unique_ptr<CReadRing> ring = CReadRing::Make(&why);
  EXPECT_TRUE(ring) << why;
  if (!ring) return examined;
  std::vector<uint8_t> blocks(kWalkBatchSize * kFirstBlockSize);
  std::unique_ptr<CBatchExaminer> batch(new CBatchExaminer(blocks.data()));
  CFileOpener opener;
  batch->Examine(
      ring.get(), settings, files, &opener, [] { return false; },
      [&](const WalkFile&, const FileOutcome& outcome) { examined.outcomes.push_back(outcome); });
  ring->Finish();
  return examined;
}

Examined OneCallAtATime(const FileBatch& files, const ExamineSettings& settings) {
  Examined examined;
  for (const WalkFile& file : files) examined.outcomes.push_back(ExamineFile(file, settings));
  return examined;
}

// The files of every kind the first reads tell apart.
struct Planted {
  const char* name;
  std::vector<uint8_t> bytes;
};
std::vector<Planted> Kinds() {
  return {{"clean.exe", Sample(SampleKind::kCleanImage).bytes},
          {"notes.txt", Sample(SampleKind::kNotAnImage).bytes},
          {"empty", {}},
          {"mz-only", {'M', 'Z', 0, 0}},
          {"a.exe", Sample(SampleKind::kVariantA).bytes},
          {"b.exe", Sample(SampleKind::kVariantB).bytes},
          {"both.exe", Sample(SampleKind::kBothVariants).bytes},
          {"far-headers.exe", FarHeadersSample()}};
}

void PlantKinds(const std::string& folder) {
  ASSERT_TRUE(MakeFolders(folder));
  for (const Planted& file : Kinds()) {
    ASSERT_TRUE(testfs::WriteAll(folder + "/" + file.name, file.bytes));
  }
}

ExamineSettings Settings(bool repair) {
  ExamineSettings settings;
  settings.repair = repair;
  settings.useFdAlias = FdAliasAvailable();
  return settings;
}

// What the ring answers when it could not do a step now (it would not wait, or had no
// thread to wait in): the step is done again as a call of its own.
int NotNowEagain(int, uint64_t, uint32_t) { return -EAGAIN; }
int NotNowCancelled(int, uint64_t, uint32_t) { return -ECANCELED; }
int OpenNotNowEagain(int) { return -EAGAIN; }
int OpenNotNowCancelled(int) { return -ECANCELED; }

TEST(BatchExaminerTest, GivesWhatOneCallAtATimeGivesForEveryKindOfFile) {
  if (!RingsWork()) GTEST_SKIP() << "io_uring refused here";
  struct Answers {
    const char* name;
    int (*read)(int result, uint64_t offset, uint32_t wanted);
    int (*open)(int result);
  } answers[] = {{"as the ring gives them", nullptr, nullptr},
                 {"reads -EAGAIN", NotNowEagain, nullptr},
                 {"reads -ECANCELED", NotNowCancelled, nullptr},
                 {"opens -EAGAIN", nullptr, OpenNotNowEagain},
                 {"opens -ECANCELED", nullptr, OpenNotNowCancelled}};
  for (const Answers& answer : answers) {
    SCOPED_TRACE(answer.name);
    for (const bool repair : {false, true}) {
      testfs::TempDir dir;
      PlantKinds(dir.path() + "/ring");
      PlantKinds(dir.path() + "/calls");
      ListedBatch ring(dir.path() + "/ring");
      ListedBatch calls(dir.path() + "/calls");
      for (const Planted& file : Kinds()) {
        ring.Add(file.name);
        calls.Add(file.name);
      }
      ExamineSettings settings = Settings(repair);
      settings.ringReadFault = answer.read;
      settings.ringOpenFault = answer.open;
      const Examined batched = ThroughTheRing(ring.files(), settings);
      const Examined alone = OneCallAtATime(calls.files(), Settings(repair));
      const std::vector<Planted> kinds = Kinds();
      ASSERT_EQ(batched.outcomes.size(), kinds.size());
      ASSERT_EQ(alone.outcomes.size(), kinds.size());
      for (size_t i = 0; i < kinds.size(); ++i) {
        const std::string name = kinds[i].name;
        SCOPED_TRACE(name + (repair ? ", repairing" : ", reporting"));
        EXPECT_EQ(batched.outcomes[i].kind, alone.outcomes[i].kind);
        EXPECT_EQ(batched.outcomes[i].findings, alone.outcomes[i].findings);
        EXPECT_EQ(batched.outcomes[i].bytes, kinds[i].bytes.size());
        EXPECT_EQ(StateOf(dir.path() + "/ring/" + name).bytes,
                  StateOf(dir.path() + "/calls/" + name).bytes);
      }
      // Infected files were found, and repaired when asked: the comparison is not of nothing.
      EXPECT_FALSE(batched.outcomes[4].findings.empty());
      EXPECT_FALSE(batched.outcomes[7].findings.empty());
      EXPECT_EQ(StateOf(dir.path() + "/ring/a.exe").bytes == Sample(SampleKind::kVariantA).bytes,
                !repair);
    }
  }
}

// Faults of the ring's reads, each applied to every read of the batch.
int FailWithEio(int, uint64_t, uint32_t) { return -EIO; }
int ShortByOne(int result, uint64_t, uint32_t wanted) {
  return result > 0 && static_cast<uint32_t>(result) == wanted ? result - 1 : result;
}
int NothingRead(int, uint64_t, uint32_t) { return 0; }
int Interrupted(int, uint64_t, uint32_t) { return -EINTR; }

TEST(BatchExaminerTest, AReadThatFailsOrComesBackShortMakesTheFileUnreadableAndChangesNothing) {
  if (!RingsWork()) GTEST_SKIP() << "io_uring refused here";
  struct Fault {
    const char* name;
    int (*fault)(int result, uint64_t offset, uint32_t wanted);
  } faults[] = {{"-EIO", FailWithEio},
                {"short by one", ShortByOne},
                {"nothing", NothingRead},
                {"-EINTR", Interrupted}};
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    testfs::TempDir dir;
    PlantKinds(dir.path());
    ListedBatch listed(dir.path());
    for (const Planted& file : Kinds()) listed.Add(file.name);
    ExamineSettings settings = Settings(true);
    settings.ringReadFault = fault.fault;
    const Examined batched = ThroughTheRing(listed.files(), settings);
    const std::vector<Planted> kinds = Kinds();
    ASSERT_EQ(batched.outcomes.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
      const Planted& file = kinds[i];
      SCOPED_TRACE(file.name);
      // An empty file asks for nothing: there is no read to fail.
      const FileOutcome::Kind expected =
          file.bytes.empty() ? FileOutcome::kExamined : FileOutcome::kUnreadable;
      EXPECT_EQ(batched.outcomes[i].kind, expected);
      EXPECT_TRUE(batched.outcomes[i].findings.empty());
      EXPECT_EQ(StateOf(dir.path() + "/" + file.name).bytes, file.bytes);
    }
  }
}

// Only the header block's read comes back short: the first block was whole, and the file
// is unreadable all the same.
int ShortBeyondTheFirstBlock(int result, uint64_t offset, uint32_t) {
  return offset != 0 && result > 8 ? result - 8 : result;
}

TEST(BatchExaminerTest, AHeaderBlockThatComesBackShortMakesTheFileUnreadable) {
  if (!RingsWork()) GTEST_SKIP() << "io_uring refused here";
  testfs::TempDir dir;
  const std::vector<uint8_t>& far = FarHeadersSample();
  ASSERT_FALSE(far.empty());
  ASSERT_TRUE(testfs::WriteAll(dir.path() + "/far.exe", far));
  ListedBatch listed(dir.path());
  listed.Add("far.exe");
  ExamineSettings settings = Settings(true);
  settings.ringReadFault = ShortBeyondTheFirstBlock;
  const Examined batched = ThroughTheRing(listed.files(), settings);
  ASSERT_EQ(batched.outcomes.size(), 1u);
  EXPECT_EQ(batched.outcomes[0].kind, FileOutcome::kUnreadable);
  EXPECT_TRUE(batched.outcomes[0].findings.empty());
  EXPECT_EQ(StateOf(dir.path() + "/far.exe").bytes, far);
}

// Makes every ring of this process fail from its next wait on: its descriptor is made to
// name another file, so entering the ring is refused. Gives how many it broke.
int BreakTheRings() {
  int broken = 0;
  DIR* fds = opendir("/proc/self/fd");
  if (fds == nullptr) return 0;
  while (const struct dirent* entry = readdir(fds)) {
    char target[64] = {};
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    if (readlink(link.c_str(), target, sizeof target - 1) <= 0) continue;
    if (std::string(target) != "anon_inode:[io_uring]") continue;
    const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null >= 0 && dup2(null, atoi(entry->d_name)) >= 0) ++broken;
    if (null >= 0) close(null);
  }
  closedir(fds);
  return broken;
}

int g_ringsBroken = 0;
int BreakTheRingAtTheFirstBlock(int result, uint64_t offset, uint32_t) {
  if (offset == 0) g_ringsBroken += BreakTheRings();
  return result;
}

// The ring fails at the wait for the header block, after the file was asked whether it was
// met before: examined again one call at a time, it is still the first meeting of a file with
// two names, never left unexamined as met before.
TEST(BatchExaminerTest, AFileWithTwoNamesIsStillExaminedWhenTheRingFailsUnderWay) {
  if (!RingsWork()) GTEST_SKIP() << "io_uring refused here";
  testfs::TempDir dir;
  const std::vector<uint8_t>& far = FarHeadersSample();
  ASSERT_FALSE(far.empty());
  ASSERT_TRUE(testfs::WriteAll(dir.path() + "/far.exe", far));
  ASSERT_EQ(link((dir.path() + "/far.exe").c_str(), (dir.path() + "/second-name").c_str()), 0);
  ListedBatch listed(dir.path());
  listed.Add("far.exe");
  ExamineSettings settings = Settings(false);
  std::set<std::pair<dev_t, ino_t>> met;
  settings.firstMeeting = [&met](const struct stat& st) {
    return met.insert({st.st_dev, st.st_ino}).second;
  };
  g_ringsBroken = 0;
  settings.ringReadFault = BreakTheRingAtTheFirstBlock;
  const Examined batched = ThroughTheRing(listed.files(), settings);
  ASSERT_GT(g_ringsBroken, 0) << "the ring did not fail";
  ASSERT_EQ(batched.outcomes.size(), 1u);
  EXPECT_EQ(batched.outcomes[0].kind, FileOutcome::kExamined);
  EXPECT_EQ(batched.outcomes[0].findings, (std::vector<FileFinding>{{VARIANT_A, FINDING_FOUND}}));
}

}  // namespace
}  // namespace clitest
