// Descriptor tables of their own: a folder opened by one thread is opened below from another
// exactly as from its owner, and its close reaches the owner's table, never the other's.
#include "cli/descriptor_table.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/support/test_files.h"

namespace {

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(DescriptorTableTest, AnotherThreadOpensBelowAndHandsTheCloseBack) {
  if (!CDescriptorTable::SeparateTablesPossible())
    GTEST_SKIP() << "no tables of their own (no /proc, or a shared-table build)";
  testfs::TempDir dir;
  ASSERT_EQ(mkdir((dir.path() + "/sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink("sub", (dir.path() + "/link").c_str()), 0);
  struct stat sub;
  ASSERT_EQ(stat((dir.path() + "/sub").c_str(), &sub), 0);
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

  CDescriptorTable owner;
  owner.Enter(true);
  CDescriptorTable other;
  int folder = -1;
  int ownersError = 0;  // what opening the link from the owner itself gives
  bool otherReady = false, folderOpen = false;
  std::mutex lock;
  std::condition_variable changed;
  std::thread thread([&] {
    other.Enter(true);
    {
      std::unique_lock<std::mutex> hold(lock);
      otherReady = true;
      changed.notify_all();
      changed.wait(hold, [&] { return folderOpen; });
    }
    // This table never had the owner's folder: give one of its own files the same number.
    const int mine = open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(mine, 0);
    ASSERT_EQ(dup2(mine, folder), folder);
    if (mine != folder) close(mine);

    const int below = owner.OpenBelow(folder, "sub", kFlags);
    ASSERT_GE(below, 0);
    struct stat st;
    ASSERT_EQ(fstat(below, &st), 0);
    EXPECT_EQ(st.st_ino, sub.st_ino);
    close(below);
    // Below the owner's descriptors, N/sub is in the owner's folder N, not in this table's
    // file of that number.
    const int descriptors = owner.OpenDescriptors();
    ASSERT_GE(descriptors, 0);
    const std::string number = std::to_string(folder);
    const int viaOwner = openat(descriptors, (number + "/sub").c_str(), kFlags);
    ASSERT_GE(viaOwner, 0);
    ASSERT_EQ(fstat(viaOwner, &st), 0);
    EXPECT_EQ(st.st_ino, sub.st_ino);
    close(viaOwner);
    EXPECT_EQ(openat(descriptors, (number + "/link").c_str(), kFlags), -1);
    close(descriptors);
    errno = 0;
    EXPECT_EQ(owner.OpenBelow(folder, "link", kFlags), -1) << "a link is never followed";
    EXPECT_EQ(errno, ownersError);

    owner.Close(folder);
    EXPECT_TRUE(IsOpen(folder)) << "the close reached this thread's own file";
    close(folder);
    other.Leave();
  });
  {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [&] { return otherReady; });
    folder = open(dir.path().c_str(), kFlags);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(openat(folder, "link", kFlags), -1);
    ownersError = errno;
    folderOpen = true;
    changed.notify_all();
  }
  thread.join();
  EXPECT_TRUE(IsOpen(folder)) << "closed before its owner took the close back";
  owner.CloseHandedBack();
  EXPECT_FALSE(IsOpen(folder));
  owner.Leave();
}

}  // namespace
