// The process list on a platform that Wine is told to report for this test program only
// (REPORTED_PLATFORM: 1 for the 95/98/Me family, 0 for one of neither family), through the
// prefix's application defaults that the fixture around this test sets and removes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/process_list.h"
#include "shell/shell_restart.h"
#include "shell/toolhelp_process_enum.h"
#include "tests/shell/process_probe.h"

#ifndef REPORTED_PLATFORM
#error "REPORTED_PLATFORM must name the platform id this program is run under"
#endif

namespace {

TEST(PlatformFamily, IsTheOneThePrefixReportsForThisProgram) {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  ASSERT_TRUE(GetVersionExA(&version));
  ASSERT_EQ(static_cast<DWORD>(REPORTED_PLATFORM), version.dwPlatformId)
      << "the prefix's application defaults for this program were not set";
}

#if REPORTED_PLATFORM == 1

// Wine's tool-help gives the file name of each executable without its folder.
TEST(ProcessList, WalksWithToolhelpOnThe9xFamily) {
  CProcessList list;
  ASSERT_NE(nullptr, dynamic_cast<const CToolhelpProcessEnum*>(list.Enumerator()));
  ASSERT_TRUE(list.StartWalk());
  std::string ownName = OwnPath().substr(OwnPath().find_last_of('\\') + 1);
  DWORD id = 0;
  char path[260];
  size_t count = 0;
  bool sawSelf = false;
  while (list.NextProcess(id, path, sizeof path)) {
    ++count;
    if (id == GetCurrentProcessId()) {
      sawSelf = true;
      EXPECT_EQ(ownName, std::string(path));
    }
  }
  EXPECT_GT(count, 1u);
  EXPECT_TRUE(sawSelf);
}

#else

TEST(ProcessList, WalksNothingOnAPlatformOfNeitherFamily) {
  CProcessList list;
  EXPECT_EQ(nullptr, list.Enumerator());
  EXPECT_FALSE(list.StartWalk());
  DWORD id = 0;
  char path[260] = "unchanged";
  EXPECT_FALSE(list.NextProcess(id, path, sizeof path));
  EXPECT_STREQ("unchanged", path);
}

#endif

// With bare file names (tool-help) or no walk at all there is no shell that could be started
// again from its path, so the restart leaves the running one alone.
TEST(RestartShell, LeavesTheShellAloneWhenTheWalkGivesNoPath) {
  std::string folder = MakeTempFolder("qc family");
  std::string shell = folder + "explorer.exe";
  ASSERT_TRUE(CopyIdleHelper(shell));
  {
    CStartedProcess running(shell);
    ASSERT_TRUE(running.Started());

    RestartShell();

    EXPECT_FALSE(WaitForEnd(running.Handle(), 1000)) << "the shell was ended";
    EXPECT_EQ(std::vector<DWORD>{running.Id()}, ProcessIdsAt(shell)) << "a shell was started";
  }
  EndProcessesAt(shell);
  DeleteFileA(shell.c_str());
  RemoveDirectoryA(folder.c_str());
}

}  // namespace
