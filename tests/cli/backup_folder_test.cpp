// The --backup folder is one that nobody but root and the scanner's user can change: any
// other is refused before a file is touched, and no link in it or above it is followed.
#include <ftw.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "tests/cli/run_scanner.h"
#include "tests/cli/scan_tree.h"
#include "tests/support/test_files.h"

namespace clitest {
namespace {

using testpe::SampleKind;

// Another account's ids: nobody's, which owns no file of the test.
uid_t OtherUid() {
  const struct passwd* nobody = getpwnam("nobody");
  return nobody != nullptr ? nobody->pw_uid : 65534;
}

class BackupFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path() + "/tree";
    ASSERT_TRUE(PlantTree(root_, {{"sub/a.exe", SampleKind::kVariantA}}));
    infected_ = StateOf(root_ + "/sub/a.exe");
    // Root's own folder, where nothing may appear: the place a link would lead to.
    elsewhere_ = dir_.path() + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere_.c_str(), 0700), 0);
  }

  std::string Path(const std::string& relative) const { return dir_.path() + "/" + relative; }
  // No file below root's folder, where a followed link would have led.
  bool NothingElsewhere() const {
    static int files;
    files = 0;
    nftw(
        elsewhere_.c_str(),
        [](const char*, const struct stat*, int type, struct FTW*) {
          files += type == FTW_F || type == FTW_SL ? 1 : 0;
          return 0;
        },
        8, FTW_PHYS);
    return files == 0;
  }

  testfs::TempDir dir_;
  std::string root_;
  std::string elsewhere_;
  FileState infected_;
};

// Each refused folder: exit status 2 before any file is examined (the summary and nothing
// else), a message naming the folder refused and why, the infected file as it was, and
// nothing made where a link leads.
TEST_F(BackupFolderTest, FolderThatOthersCanChangeIsRefusedBeforeAnyFileIsTouched) {
  const bool root = geteuid() == 0;
  struct Case {
    const char* name;
    const char* backup;  // below the test's folder
    // Makes it below the test's folder `d`; `e` is root's folder, where nothing may appear.
    bool (*make)(const std::string& d, const std::string& e);
    const char* refusedFolder;  // named in the message, below the test's folder
    const char* why;            // in the message
    bool needsRoot;             // to give a folder to another account
  } cases[] = {
      {"the folder a link", "link",
       [](const std::string& d, const std::string& e) {
         return symlink(e.c_str(), (d + "/link").c_str()) == 0;
       },
       "link", "is a symbolic link", false},
      {"a folder above it a link", "up/bk",
       [](const std::string& d, const std::string& e) {
         return MakeFolders(e + "/bk") && symlink(e.c_str(), (d + "/up").c_str()) == 0;
       },
       "up", "is a symbolic link", false},
      {"another account's folder", "theirs",
       [](const std::string& d, const std::string&) {
         return MakeFolders(d + "/theirs") && chown((d + "/theirs").c_str(), OtherUid(), 0) == 0;
       },
       "theirs", "belongs to uid", true},
      {"below a world-writable folder", "pub/bk",
       [](const std::string& d, const std::string&) {
         return MakeFolders(d + "/pub/bk") && chmod((d + "/pub").c_str(), 0777) == 0;
       },
       "pub", "can be written by others", false},
      {"a folder its group can write", "group",
       [](const std::string& d, const std::string&) {
         return MakeFolders(d + "/group") && chmod((d + "/group").c_str(), 0770) == 0;
       },
       "group", "can be written by others", false},
      // What another account can do in a sticky world-writable folder: make the folder
      // first, with a link in it to root's folder.
      {"made first by another account in a sticky folder", "tmp/qbk",
       [](const std::string& d, const std::string& e) {
         return MakeFolders(d + "/tmp/qbk") && chmod((d + "/tmp").c_str(), 01777) == 0 &&
                symlink(e.c_str(), (d + "/tmp/qbk/sub").c_str()) == 0 &&
                lchown((d + "/tmp/qbk/sub").c_str(), OtherUid(), 0) == 0 &&
                chown((d + "/tmp/qbk").c_str(), OtherUid(), 0) == 0;
       },
       "tmp/qbk", "belongs to uid", true},
      {"the sticky folder itself", "sticky",
       [](const std::string& d, const std::string&) {
         return MakeFolders(d + "/sticky") && chmod((d + "/sticky").c_str(), 01777) == 0;
       },
       "sticky", "can be written by others", false},
  };
  for (const Case& c : cases) {
    if (c.needsRoot && !root) continue;
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.make(dir_.path(), elsewhere_));
    const ScanResult result = RunScanner({"-q", "--backup", Path(c.backup), root_});
    EXPECT_EQ(result.status, 2) << result.out << result.err;
    EXPECT_TRUE(result.EventLines().empty()) << result.out;
    EXPECT_NE(result.out.find("Files examined:           0"), std::string::npos) << result.out;
    const std::string expected = "quelder-scan: " + Path(c.backup) +
                                 ": refused as the backup folder: " + Path(c.refusedFolder) + " ";
    EXPECT_EQ(result.err.rfind(expected, 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.why), std::string::npos) << result.err;
    EXPECT_TRUE(StateOf(root_ + "/sub/a.exe") == infected_);
    EXPECT_TRUE(NothingElsewhere());
  }
}

// A sticky world-writable folder (as /tmp) may stand above root's backup folder: nobody
// else can rename or remove it there.
TEST_F(BackupFolderTest, RootsFolderBelowAStickyFolderIsTaken) {
  if (geteuid() != 0) GTEST_SKIP() << "only root's folder is taken below a sticky one";
  ASSERT_TRUE(MakeFolders(Path("tmp/bk")));
  ASSERT_EQ(chmod(Path("tmp").c_str(), 01777), 0);
  const ScanResult result = RunScanner({"-q", "--backup", Path("tmp/bk"), root_});
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  EXPECT_EQ(StateOf(Path("tmp/bk/sub/a.exe")).bytes, infected_.bytes);
  EXPECT_EQ(StateOf(root_ + "/sub/a.exe").bytes, Sample(SampleKind::kVariantA).repaired);
}

// A link inside the backup folder where the copy's folder belongs (swapped in by whoever
// could): not followed; that file has no backup, so it is not repaired.
TEST_F(BackupFolderTest, SubfolderThatIsALinkIsNotFollowed) {
  ASSERT_TRUE(MakeFolders(Path("bk")));
  ASSERT_EQ(symlink(elsewhere_.c_str(), Path("bk/sub").c_str()), 0);
  const ScanResult result = RunScanner({"-q", "--backup", Path("bk"), root_});
  EXPECT_EQ(result.status, 2) << result.out << result.err;
  EXPECT_EQ(result.EventLines(), std::vector<std::string>{FindingLine(
                                     root_ + "/sub/a.exe", kVariantA, "unable to clean")});
  EXPECT_NE(result.err.find("the backup failed"), std::string::npos) << result.err;
  EXPECT_TRUE(StateOf(root_ + "/sub/a.exe") == infected_);
  EXPECT_TRUE(NothingElsewhere());
}

}  // namespace
}  // namespace clitest
