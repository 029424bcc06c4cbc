// The shell restart against real processes of the test prefix. It ends the prefix's own shell
// ("explorer.exe") and, to control which shells run, copies of the idle helper under shell
// names; every process a test starts, or that the restart starts for it, is ended again.
#include "shell/shell_restart.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/shell/fake_token_api.h"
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

// Wine runs its shell as the desktop's process, which Windows never does: ending it would take
// the desktop from every program, the tool's own windows included. It is left running, and
// nothing is started in its place.
TEST(RestartShell, LeavesTheShellThatOwnsTheDesktopRunning) {
  DWORD owner = 0;
  GetWindowThreadProcessId(GetDesktopWindow(), &owner);
  std::vector<RunningProcess> shells = ShellProcesses();
  ASSERT_FALSE(shells.empty());
  if (shells[0].id != owner) GTEST_SKIP() << "the first shell does not own the desktop here";
  HANDLE desktop = OpenForWaiting(owner);
  ASSERT_NE(nullptr, desktop);

  RestartShell();

  EXPECT_FALSE(WaitForEnd(desktop, 1000)) << "the desktop's process was ended";
  CloseHandle(desktop);
  EXPECT_EQ(0u, WaitForNewProcessAt(shells[0].path, IdsOf(shells), 2000))
      << "a shell was started beside the desktop's";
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

// The restart as from Vista on, through stand-ins for the token functions that do the real
// work and record it.
class RestartShellWithToken : public RestartShellCopies {
 protected:
  void SetUp() override {
    RestartShellCopies::SetUp();
    // Held for the whole test, so that the record outlives the restart's own load and free.
    m_hFake = LoadLibraryA("qc_fake_token_api.dll");
    ASSERT_NE(nullptr, m_hFake);
    m_pfnReset = reinterpret_cast<PFN_FAKETOKENRESET>(
        reinterpret_cast<void*>(GetProcAddress(m_hFake, "FakeTokenReset")));
    m_pfnRecord = reinterpret_cast<PFN_FAKETOKENRECORD>(
        reinterpret_cast<void*>(GetProcAddress(m_hFake, "FakeTokenRecordOf")));
    ASSERT_TRUE(m_pfnReset != nullptr && m_pfnRecord != nullptr);
  }

  void TearDown() override {
    if (m_hFake != nullptr) FreeLibrary(m_hFake);
    RestartShellCopies::TearDown();
  }

  void Restart(DWORD failure) {
    m_pfnReset(failure);
    RestartShellWithTokenFunctionsFrom("qc_fake_token_api.dll");
  }

  FakeTokenRecord Record() const {
    FakeTokenRecord record;
    m_pfnRecord(&record);
    return record;
  }

  HMODULE m_hFake = nullptr;
  PFN_FAKETOKENRESET m_pfnReset = nullptr;
  PFN_FAKETOKENRECORD m_pfnRecord = nullptr;
};

TEST_F(RestartShellWithToken, StartsTheNewShellWithACopyOfTheOldShellsToken) {
  CStartedProcess shell(m_shellOne);
  ASSERT_TRUE(shell.Started());

  Restart(FAKE_TOKEN_NO_FAILURE);

  EXPECT_TRUE(WaitForEnd(shell.Handle(), kSettleMs)) << "the old shell still runs";
  DWORD restarted = WaitForNewProcessAt(m_shellOne, {shell.Id()}, kSettleMs);
  EXPECT_NE(0u, restarted) << "no new process from " << m_shellOne;
  FakeTokenRecord record = Record();
  EXPECT_EQ(shell.Id(), record.openedProcessId) << "the token came from another process";
  EXPECT_TRUE(record.startedWithTheCopy) << "the new shell was not given the shell's token";
  WCHAR expected[MAX_PATH + 1] = {};
  MultiByteToWideChar(CP_ACP, 0, m_shellOne.c_str(), -1, expected, MAX_PATH + 1);
  EXPECT_EQ(0, lstrcmpiW(expected, record.startedPath));
  EXPECT_TRUE(ProcessIdsAt(m_decoy).empty()) << "the command line was split at its blank";
}

// Like WinExec, the restart returns only once the new shell is ready for input: a scan that
// raced the shell's start lost the tool under Wine, whose shell owns the desktop's windows.
TEST_F(RestartShellWithToken, ReturnsOnlyOnceTheNewShellIsReadyForInput) {
  ASSERT_TRUE(CopyIdleHelper(m_shellOne, true));
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "qc_slow_shell_ready");
  ASSERT_NE(nullptr, ready);
  CStartedProcess shell(m_shellOne);
  ASSERT_TRUE(shell.Started());
  ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(ready, kSettleMs));
  ResetEvent(ready);

  Restart(FAKE_TOKEN_NO_FAILURE);

  EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(ready, 0))
      << "the restart returned before the new shell was ready for input";
  EXPECT_NE(0u, WaitForNewProcessAt(m_shellOne, {shell.Id()}, kSettleMs));
  CloseHandle(ready);
}

// Without the shell's own token its successor would run with the tool's rights: the shell is
// neither ended nor started.
TEST_F(RestartShellWithToken, LeavesTheShellRunningWhenItsTokenCannotBeTaken) {
  for (DWORD failure : {FAKE_TOKEN_OPEN_FAILS, FAKE_TOKEN_DUPLICATE_FAILS}) {
    SCOPED_TRACE(failure);
    CStartedProcess shell(m_shellOne);
    ASSERT_TRUE(shell.Started());

    Restart(failure);

    EXPECT_FALSE(WaitForEnd(shell.Handle(), 1000)) << "the shell was ended";
    EXPECT_EQ(std::vector<DWORD>{shell.Id()}, ProcessIdsAt(m_shellOne)) << "a shell was started";
    EXPECT_EQ(0u, Record().startCalls);
  }
}

// A start that fails is not made again with the tool's own rights.
TEST_F(RestartShellWithToken, StartsNoShellOfItsOwnWhenTheStartWithTheTokenFails) {
  CStartedProcess shell(m_shellOne);
  ASSERT_TRUE(shell.Started());

  Restart(FAKE_TOKEN_START_FAILS);

  EXPECT_TRUE(WaitForEnd(shell.Handle(), kSettleMs)) << "the old shell still runs";
  EXPECT_EQ(0u, WaitForNewProcessAt(m_shellOne, {shell.Id()}, 2000)) << "a shell was started";
  EXPECT_EQ(1u, Record().startCalls);
}

}  // namespace
