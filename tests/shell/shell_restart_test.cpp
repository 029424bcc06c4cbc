// The shell restart against real processes of the test prefix. It ends the prefix's own shell
// ("explorer.exe") and, to control which shells run, copies of the idle helper under shell
// names; every process a test starts, or that the restart starts for it, is ended again.
#include "shell/shell_restart.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/shell/process_probe.h"

namespace {

const DWORD kSettleMs = 10000;

std::set<DWORD> IdsOf(const std::vector<RunningProcess>& processes) {
  std::set<DWORD> ids;
  for (const RunningProcess& p : processes) ids.insert(p.id);
  return ids;
}

HANDLE OpenForWaiting(DWORD id) { return OpenProcess(SYNCHRONIZE, FALSE, id); }

// Ends every shell of the prefix, so that only the ones a test starts take part.
void EndAllShells() {
  for (const RunningProcess& shell : ShellProcesses()) EndProcess(shell.id);
  ASSERT_TRUE(ShellProcesses().empty()) << "a shell of the prefix would not end";
}

TEST(RestartShell, EndsThePrefixShellAndStartsItAgainFromTheSamePath) {
  std::string systemShell;
  {
    char folder[MAX_PATH] = {};
    GetSystemDirectoryA(folder, sizeof folder);
    systemShell = std::string(folder) + "\\explorer.exe";
  }
  // Wine runs its shell as the desktop process; start one when none is running yet.
  std::unique_ptr<CStartedProcess> ours;
  if (ProcessIdsAt(systemShell).empty()) ours.reset(new CStartedProcess(systemShell));
  std::vector<RunningProcess> shells = ShellProcesses();
  ASSERT_FALSE(shells.empty());
  ASSERT_EQ(0, _stricmp(systemShell.c_str(), shells[0].path.c_str()))
      << "the first shell of the walk is " << shells[0].path;
  HANDLE old = OpenForWaiting(shells[0].id);
  ASSERT_NE(nullptr, old);

  RestartShell();

  EXPECT_TRUE(WaitForEnd(old, kSettleMs)) << "the old shell still runs";
  CloseHandle(old);
  DWORD restarted = WaitForNewProcessAt(systemShell, IdsOf(shells), kSettleMs);
  EXPECT_NE(0u, restarted) << "no new process from " << systemShell;
  if (restarted != 0) EndProcess(restarted);
}

class RestartShellCopies : public ::testing::Test {
 protected:
  void SetUp() override {
    EndAllShells();
    // Both shells lie below a folder with a blank, beside a program named by the text before
    // the blank: a command line without quotes would start that one instead.
    m_folder = MakeTempFolder("qc shell");
    m_decoy = m_folder.substr(0, m_folder.find(' ')) + ".exe";
    ASSERT_NE(std::string::npos, m_folder.find(' '));
    CreateDirectoryA((m_folder + "second").c_str(), nullptr);
    m_shellOne = m_folder + "explorer.exe";
    m_shellTwo = m_folder + "second\\Explorer.EXE";
    m_lookalike = m_folder + "MYEXPLORER.EXE";
    for (const std::string& path : {m_decoy, m_shellOne, m_shellTwo, m_lookalike})
      ASSERT_TRUE(CopyIdleHelper(path)) << path;
  }

  void TearDown() override {
    for (const std::string& path : {m_decoy, m_shellOne, m_shellTwo, m_lookalike}) {
      EndProcessesAt(path);
      DeleteFileA(path.c_str());
    }
    RemoveDirectoryA((m_folder + "second").c_str());
    RemoveDirectoryA(m_folder.c_str());
  }

  std::string m_folder, m_decoy, m_shellOne, m_shellTwo, m_lookalike;
};

TEST_F(RestartShellCopies, RestartsOnlyTheFirstOfTwoShellsFromItsExactPath) {
  CStartedProcess one(m_shellOne);
  CStartedProcess two(m_shellTwo);
  ASSERT_TRUE(one.Started() && two.Started());
  std::vector<RunningProcess> shells = ShellProcesses();
  ASSERT_EQ(2u, shells.size());
  const CStartedProcess& first = shells[0].id == one.Id() ? one : two;
  const CStartedProcess& second = shells[0].id == one.Id() ? two : one;
  std::string firstPath = shells[0].path;

  RestartShell();

  EXPECT_TRUE(WaitForEnd(first.Handle(), kSettleMs)) << "the first shell still runs";
  DWORD restarted = WaitForNewProcessAt(firstPath, IdsOf(shells), kSettleMs);
  EXPECT_NE(0u, restarted) << "no new process from " << firstPath;
  EXPECT_TRUE(second.Running()) << "the second shell was ended too";
  EXPECT_EQ(1u, ProcessIdsAt(firstPath).size());
  EXPECT_EQ(1u, ProcessIdsAt(shells[1].path).size()) << "the second shell was started again";
  EXPECT_TRUE(ProcessIdsAt(m_decoy).empty()) << "the command line was split at its blank";
}

TEST_F(RestartShellCopies, LeavesAProgramWhoseNameOnlyEndsInTheShellsName) {
  CStartedProcess lookalike(m_lookalike);
  ASSERT_TRUE(lookalike.Started());

  RestartShell();

  EXPECT_FALSE(WaitForEnd(lookalike.Handle(), 1000)) << "MYEXPLORER.EXE was ended";
  EXPECT_EQ(std::vector<DWORD>{lookalike.Id()}, ProcessIdsAt(m_lookalike));
}

}  // namespace
