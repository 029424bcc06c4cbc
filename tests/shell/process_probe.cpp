#include "tests/shell/process_probe.h"

#include <cstring>

#include "shell/psapi_process_enum.h"
#include "shell/shell_path.h"

std::vector<RunningProcess> ListProcesses() {
  // The PSAPI functions answer in Wine whatever version it reports, so this list does not
  // depend on the family a test program is told it runs on.
  std::vector<RunningProcess> processes;
  CPsapiProcessEnum walk;
  walk.TakeSnapshot();
  walk.FirstProcess();
  DWORD id = 0;
  char path[MAX_PATH];
  while (walk.NextProcess(id, path, sizeof path)) {
    // The string built next reads up to a NUL, so one is forced into the last byte; at most 259
    // characters of a path are kept.
    path[sizeof path - 1] = '\0';
    processes.push_back({id, path});
  }
  return processes;
}

std::vector<DWORD> ProcessIdsAt(const std::string& path) {
  std::vector<DWORD> ids;
  for (const RunningProcess& p : ListProcesses())
    if (_stricmp(p.path.c_str(), path.c_str()) == 0) ids.push_back(p.id);
  return ids;
}

std::vector<RunningProcess> ShellProcesses() {
  std::vector<RunningProcess> shells;
  for (const RunningProcess& p : ListProcesses())
    if (IsShellPath(p.path.c_str())) shells.push_back(p);
  return shells;
}

DWORD WaitForNewProcessAt(const std::string& path, const std::set<DWORD>& oldIds, DWORD timeoutMs) {
  DWORD start = GetTickCount();
  for (;;) {
    for (DWORD id : ProcessIdsAt(path))
      if (oldIds.count(id) == 0) return id;
    // Checked after the lookup, so a timeout of 0 still looks once. The unsigned difference
    // survives a tick count wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (GetTickCount() - start >= timeoutMs) return 0;
    Sleep(50);
  }
}

bool WaitForEnd(HANDLE process, DWORD timeoutMs) {
  return WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0;
}

void EndProcess(DWORD id) {
  // SYNCHRONIZE is for the wait below: TerminateProcess returns before the process is gone, and
  // its file cannot be deleted until then.
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
  if (process == nullptr) return;
  TerminateProcess(process, 1);
  WaitForSingleObject(process, 5000);
  CloseHandle(process);
}

void EndProcessesAt(const std::string& path) {
  for (DWORD id : ProcessIdsAt(path)) EndProcess(id);
}

std::string OwnPath() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, sizeof path - 1);
  return path;
}

std::string OwnFolder() {
  std::string path = OwnPath();
  return path.substr(0, path.find_last_of('\\') + 1);
}

std::string MakeTempFolder(const std::string& label) {
  char temp[MAX_PATH] = {};
  GetTempPathA(sizeof temp, temp);
  std::string folder = std::string(temp) + label + " " + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  return folder + "\\";
}

bool CopyIdleHelper(const std::string& path, bool slow) {
  std::string helper = OwnFolder() + (slow ? "shell_slow_helper.exe" : "shell_idle_helper.exe");
  return CopyFileA(helper.c_str(), path.c_str(), FALSE) != FALSE;
}

CStartedProcess::CStartedProcess(const std::string& path) : m_info() {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  // Room for two quotes and the NUL: a path of 8 characters takes 11 bytes.
  std::vector<char> commandLine(path.size() + 3);
  QuoteCommandPath(path.c_str(), commandLine.data(), commandLine.size());
  if (!CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &m_info))
    m_info = PROCESS_INFORMATION();
}

CStartedProcess::~CStartedProcess() {
  // A failed start leaves m_info zeroed, so there is nothing to end or close.
  if (!Started()) return;
  TerminateProcess(m_info.hProcess, 1);
  WaitForSingleObject(m_info.hProcess, 5000);
  CloseHandle(m_info.hProcess);
  CloseHandle(m_info.hThread);
}

bool CStartedProcess::Running() const {
  return Started() && WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT;
}
