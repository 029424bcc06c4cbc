// What the walk does with what is not a regular file, and with files it meets twice.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "tests/cli/run_scanner.h"
#include "tests/cli/scan_tree.h"
#include "tests/support/test_files.h"

namespace clitest {
namespace {

using testpe::SampleKind;

// Binds a stream socket to `path`, which creates the socket file there. Any failure, in the length
// check, socket() or bind(), comes back as false for the caller to assert on.
bool MakeSocket(const std::string& path) {
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  // The terminating zero has to fit too: with the 108 bytes sun_path has on Linux, a path of 107
  // characters still passes and one of 108 is refused before the memcpy could run past the field.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  const bool bound =
      fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  // Closing the descriptor does not remove the name bind() made, so the scan still meets a socket
  // file.
  if (fd >= 0) close(fd);
  return bound;
}

TEST(ScannerSpecialFilesTest, LinksAndSpecialFilesAreSkippedAndNeverOpened) {
  testfs::TempDir dir;
  // A sibling of the scanned root, so the walk can get to the infected target through the two
  // links alone.
  const std::string outside = dir.path() + "/outside";
  const std::string root = dir.path() + "/tree";
  ASSERT_TRUE(PlantTree(outside, {{"target.exe", SampleKind::kVariantA}}));
  ASSERT_TRUE(PlantTree(root, {{"sub/a.exe", SampleKind::kVariantB}}));
  ASSERT_TRUE(MakeFolders(root + "/empty"));
  ASSERT_EQ(symlink((outside + "/target.exe").c_str(), (root + "/link.exe").c_str()), 0);
  ASSERT_EQ(symlink(outside.c_str(), (root + "/link-dir").c_str()), 0);
  // Resolved from sub, ".." is the root itself: a walk that followed it would come back to sub and
  // go round again.
  ASSERT_EQ(symlink("..", (root + "/sub/loop").c_str()), 0);
  ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0644), 0);  // an open of it would block
  ASSERT_TRUE(MakeSocket(root + "/socket"));
  // Taken before the scan, which may repair: a followed link would show as a changed target at the
  // end.
  const FileState target = StateOf(outside + "/target.exe");

  const ScanResult result = RunScanner({"-q", root}, 30);
  ASSERT_NE(result.status, -1) << "the scan did not end (a FIFO opened?)";
  // The status 1 comes from the finding in sub/a.exe; a skipped entry by itself leaves it at 0, as
  // the test with a link as operand shows.
  EXPECT_EQ(result.status, 1) << result.out << result.err;
  // The lines are compared without relying on the order of the walk. The expected list is in byte
  // order, so link-dir comes before link.exe ('-' is 0x2D, '.' is 0x2E). The empty folder gives no
  // line.
  std::vector<std::string> lines = result.EventLines();
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       root + "/fifo: skipped (not a regular file)",
                       root + "/link-dir: skipped (symbolic link)",
                       root + "/link.exe: skipped (symbolic link)",
                       root + "/socket: skipped (not a regular file)",
                       FindingLine(root + "/sub/a.exe", kVariantB, "cleaned"),
                       root + "/sub/loop: skipped (symbolic link)",
                   }));
  EXPECT_TRUE(StateOf(outside + "/target.exe") == target) << "a link was followed";
}

// A file system mounted below the operand is left alone with --one-file-system, and walked
// without it. Mounting needs the right to; without it the test has nothing to show.
TEST(ScannerSpecialFilesTest, OneFileSystemLeavesMountedFoldersAlone) {
  testfs::TempDir dir;
  const std::string root = dir.path() + "/tree";
  ASSERT_TRUE(PlantTree(root, {{"a.exe", SampleKind::kVariantA}}));
  ASSERT_TRUE(MakeFolders(root + "/mnt"));
  if (mount("tmpfs", (root + "/mnt").c_str(), "tmpfs", 0, "size=4m") != 0) {
    GTEST_SKIP() << "no right to mount a file system here";
  }
  // Kept in a variable and asserted after the umount: a failing ASSERT returns at once and would
  // leave the file system mounted inside the temporary folder.
  const bool planted = PlantTree(root + "/mnt", {{"sub/b.exe", SampleKind::kVariantA}});
  // Neither run repairs, so the second one still finds a.exe infected and the two results differ
  // by the mounted folder alone.
  const ScanResult staying = RunScanner({"-q", "--no-repair", "-x", root}, 30);
  const ScanResult walking = RunScanner({"-q", "--no-repair", root}, 30);
  ASSERT_EQ(umount((root + "/mnt").c_str()), 0);
  ASSERT_TRUE(planted);
  EXPECT_EQ(staying.status, 1);
  std::vector<std::string> stayed = staying.EventLines();
  std::sort(stayed.begin(), stayed.end());
  EXPECT_EQ(stayed, (std::vector<std::string>{FindingLine(root + "/a.exe", kVariantA, "found"),
                                              root + "/mnt: skipped (other file system)"}));
  std::vector<std::string> all = walking.EventLines();
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all,
            (std::vector<std::string>{FindingLine(root + "/a.exe", kVariantA, "found"),
                                      FindingLine(root + "/mnt/sub/b.exe", kVariantA, "found")}));
}

// The link's target is infected, yet the status is 0: skipping the operand counts neither as a
// finding nor as an error.
TEST(ScannerSpecialFilesTest, LinkGivenAsOperandIsSkippedToo) {
  testfs::TempDir dir;
  ASSERT_TRUE(PlantTree(dir.path(), {{"a.exe", SampleKind::kVariantA}}));
  ASSERT_EQ(symlink((dir.path() + "/a.exe").c_str(), (dir.path() + "/link").c_str()), 0);
  const ScanResult result = RunScanner({"-q", dir.path() + "/link"});
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.EventLines(),
            std::vector<std::string>{dir.path() + "/link: skipped (symbolic link)"});
}

// Each way of reaching one file more than once; the file is examined once.
TEST(ScannerSpecialFilesTest, FileReachedTwiceIsExaminedOnce) {
  struct Case {
    const char* name;
    std::vector<std::string> operands;  // below the temporary folder
  } cases[] = {
      {"folder given twice", {"tree", "tree"}},
      {"file and its folder", {"tree/a.exe", "tree"}},
      {"hard link", {"tree"}},
  };
  for (const Case& c : cases) {
    testfs::TempDir dir;
    ASSERT_TRUE(PlantTree(dir.path() + "/tree", {{"a.exe", SampleKind::kVariantA}}));
    // The second name exists in every case, so the cases add up: the folder given twice offers the
    // one file four times, the file and its folder three times, the folder alone twice.
    ASSERT_EQ(link((dir.path() + "/tree/a.exe").c_str(), (dir.path() + "/tree/z.exe").c_str()), 0);
    // Report only, or the test would prove nothing: after a repair a second examination would find
    // the file clean and add no line, while here it would report the infection again.
    std::vector<std::string> args = {"--no-repair", "-q"};
    for (const std::string& operand : c.operands) args.push_back(dir.path() + "/" + operand);
    const ScanResult result = RunScanner(args);
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_EQ(result.EventLines().size(), 1u) << c.name << "\n" << result.out;
  }
}

// A file with names outside the tree too is one file: repaired once, under every name, and
// its line says how many names it has, in text and in JSON.
TEST(ScannerSpecialFilesTest, FileWithMoreNamesIsRepairedOnceAndItsLineSaysHowMany) {
  testfs::TempDir dir;
  const std::string tree = dir.path() + "/tree";
  ASSERT_TRUE(
      PlantTree(tree, {{"a.exe", SampleKind::kVariantA}, {"b.exe", SampleKind::kVariantB}}));
  ASSERT_TRUE(MakeFolders(dir.path() + "/outside"));
  // With this link and the next, a.exe has three names, two of them in the tree. The walk meets
  // just two, so the expected 3 cannot come from counting what it passed.
  ASSERT_EQ(link((tree + "/a.exe").c_str(), (dir.path() + "/outside/a.exe").c_str()), 0);
  ASSERT_EQ(link((tree + "/a.exe").c_str(), (tree + "/z.exe").c_str()), 0);

  // The JSON run comes first and leaves the files infected, so the text run below still has both
  // to repair.
  const ScanResult json = RunScanner({"--json", "--no-repair", "-q", tree});
  ASSERT_EQ(json.EventLines().size(), 2u) << json.out;
  for (const std::string& line : json.EventLines()) {
    const bool linked = line.find("Quelder.A@mm") != std::string::npos;
    // Checked both ways: the line of variant A must carry the count, and the line of b.exe, which
    // has a single name, must not carry it.
    EXPECT_EQ(line.find("\"names\":3") != std::string::npos, linked) << line;
  }
  const ScanResult text = RunScanner({"-q", tree});
  EXPECT_EQ(text.status, 1) << text.out << text.err;
  std::vector<std::string> lines = text.EventLines();
  ASSERT_EQ(lines.size(), 2u) << text.out;
  // Either name in the tree may be the one examined; the other is met again and passed over.
  const std::string expectedB = FindingLine(tree + "/b.exe", kVariantB, "cleaned");
  // The two findings may come in either order; the swap puts the line of the linked file first.
  if (lines[0] == expectedB) std::swap(lines[0], lines[1]);
  const std::string named = lines[0].substr(0, lines[0].find(':'));
  EXPECT_TRUE(named == tree + "/a.exe" || named == tree + "/z.exe") << named;
  EXPECT_EQ(lines[0], FindingLine(named, kVariantA, "cleaned") + " (one file with 3 names)");
  EXPECT_EQ(lines[1], expectedB);
  // The name outside the tree shows the repaired bytes because the repair was written into the
  // shared file. Putting a new file in place of the name in the tree would have left this one
  // infected.
  EXPECT_EQ(StateOf(dir.path() + "/outside/a.exe").bytes, Sample(SampleKind::kVariantA).repaired);
}

TEST(ScannerSpecialFilesTest, EmptyFolderIsNothingFound) {
  testfs::TempDir dir;
  const ScanResult result = RunScanner({"-q", dir.path()});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.EventLines().empty()) << result.out;
  // The summary is printed even with -q, and it is matched with its column spacing, so a change to
  // the layout fails here too.
  EXPECT_NE(result.out.find("Files examined:           0"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace clitest
