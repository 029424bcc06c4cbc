// What the shell tests need to look at real processes: a list of them with their paths, and
// copies of the idle helper started under chosen names and always ended again.
#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <vector>

struct RunningProcess {
  DWORD id;
  std::string path;
};

// Every process of the prefix with the full path of its executable, in the walk's order.
std::vector<RunningProcess> ListProcesses();
// The ids of the processes whose executable is path (compared without regard to case).
std::vector<DWORD> ProcessIdsAt(const std::string& path);
// The processes whose path the shell restart takes for the shell, in the walk's order.
std::vector<RunningProcess> ShellProcesses();
// A process at path whose id is not among oldIds, waiting for it up to timeoutMs; 0 if none.
DWORD WaitForNewProcessAt(const std::string& path, const std::set<DWORD>& oldIds, DWORD timeoutMs);
// Whether process id has ended within timeoutMs (true too when it is already gone).
bool WaitForEnd(HANDLE process, DWORD timeoutMs);
// Ends process id and waits for it.
void EndProcess(DWORD id);
// Ends every process running from path.
void EndProcessesAt(const std::string& path);

// The path of this test program, and the folder it lies in (with a trailing backslash).
std::string OwnPath();
std::string OwnFolder();

// A new empty folder under the prefix's temporary folder, named after label and this process.
std::string MakeTempFolder(const std::string& label);
// Copies the idle helper (or the slow one, which comes up only after a while) to path.
bool CopyIdleHelper(const std::string& path, bool slow = false);

// A process started from an exact path, ended when the object goes.
class CStartedProcess {
 public:
  explicit CStartedProcess(const std::string& path);
  ~CStartedProcess();
  CStartedProcess(const CStartedProcess&) = delete;
  CStartedProcess& operator=(const CStartedProcess&) = delete;

  bool Started() const { return m_info.hProcess != nullptr; }
  DWORD Id() const { return m_info.dwProcessId; }
  HANDLE Handle() const { return m_info.hProcess; }
  bool Running() const;

 private:
  PROCESS_INFORMATION m_info;
};
