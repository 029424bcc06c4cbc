// One file through ExamineFile, as a worker of the scan examines it: opened by its name from
// the folder it was listed in, and repaired only through a name for exactly that file.
#include "cli/file_examiner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "tests/cli/scan_tree.h"
#include "tests/support/test_files.h"

namespace clitest {
namespace {

using testpe::SampleKind;

// A file as the walk hands it on: listed in `folder`, which this thread's table holds.
class ListedFile {
 public:
  ListedFile(const std::string& folder, const std::string& name) {
    m_table.Enter(false);
    m_file.path = folder + "/" + name;
    m_file.relativeAt = folder.size() + 1;
    m_file.nameAt = folder.size() + 1;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) m_file.folder = std::make_shared<const COpenFolder>(fd, &m_table);
  }
  ~ListedFile() {
    m_file.folder.reset();
    m_table.Leave();
  }
  const WalkFile& file() const { return m_file; }

 private:
  CDescriptorTable m_table;
  WalkFile m_file;
};

// The folder it was listed in is swapped for a link to another folder with a file of the
// same name: the file examined and repaired is the one of the listing.
TEST(FileExaminerTest, FileIsOpenedFromTheFolderItWasListedInNotByItsPath) {
  testfs::TempDir dir;
  ASSERT_TRUE(PlantTree(dir.path(), {{"tree/a.exe", SampleKind::kVariantA},
                                     {"outside/a.exe", SampleKind::kVariantA}}));
  ListedFile listed(dir.path() + "/tree", "a.exe");
  ASSERT_TRUE(listed.file().folder);
  ASSERT_EQ(rename((dir.path() + "/tree").c_str(), (dir.path() + "/moved").c_str()), 0);
  ASSERT_EQ(symlink("outside", (dir.path() + "/tree").c_str()), 0);

  ExamineSettings settings;
  settings.useFdAlias = FdAliasAvailable();
  if (!settings.useFdAlias) GTEST_SKIP() << "no /proc/thread-self: nothing is repaired";
  const FileOutcome outcome = ExamineFile(listed.file(), settings);
  EXPECT_EQ(outcome.findings, (std::vector<FileFinding>{{VARIANT_A, FINDING_CLEANED}}));
  EXPECT_EQ(StateOf(dir.path() + "/moved/a.exe").bytes, Sample(SampleKind::kVariantA).repaired);
  EXPECT_EQ(StateOf(dir.path() + "/outside/a.exe").bytes, Sample(SampleKind::kVariantA).bytes);
}

// Without /proc/thread-self no name gives the engines exactly the file open: an infected
// file is found through its descriptor and left as it is.
TEST(FileExaminerTest, WithoutANameForTheOpenFileNothingIsRepaired) {
  testfs::TempDir dir;
  ASSERT_TRUE(PlantTree(
      dir.path(), {{"a.exe", SampleKind::kVariantA}, {"clean.exe", SampleKind::kCleanImage}}));
  ExamineSettings settings;
  settings.useFdAlias = false;
  const FileOutcome infected = ExamineFile(ListedFile(dir.path(), "a.exe").file(), settings);
  EXPECT_EQ(infected.kind, FileOutcome::kExamined);
  EXPECT_TRUE(infected.noNameForRepair);
  EXPECT_EQ(infected.findings, (std::vector<FileFinding>{{VARIANT_A, FINDING_UNABLE_TO_CLEAN}}));
  EXPECT_EQ(StateOf(dir.path() + "/a.exe").bytes, Sample(SampleKind::kVariantA).bytes);

  const FileOutcome clean = ExamineFile(ListedFile(dir.path(), "clean.exe").file(), settings);
  EXPECT_FALSE(clean.noNameForRepair);
  EXPECT_TRUE(clean.findings.empty());
}

}  // namespace
}  // namespace clitest
