#include "shell/shell_restart.h"

#include <cstring>

#include "shell/process_list.h"
#include "shell/shell_path.h"

namespace {

// The size of a tool-help entry's file name; PSAPI paths are asked for in the same size.
const DWORD kProcessPathSize = 260;

void EndProcess(DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
  if (process == nullptr) return;
  TerminateProcess(process, 1);
  CloseHandle(process);
}

void StartFromPath(const char* path) {
  char commandLine[kProcessPathSize + 2];
  if (QuoteCommandPath(path, commandLine, sizeof commandLine)) WinExec(commandLine, SW_SHOW);
}

}  // namespace

void RestartShell() {
  CProcessList processes;
  char path[kProcessPathSize];
  std::memset(path, 0, sizeof path);
  processes.StartWalk();

  DWORD processId = 0;
  while (processes.NextProcess(processId, path, sizeof path)) {
    // A path that filled the whole buffer comes without its NUL, and cut short anyway.
    path[sizeof path - 1] = '\0';
    if (!IsShellPath(path)) continue;
    // A shell we may not end keeps running; a second one is started beside it all the same.
    EndProcess(processId);
    StartFromPath(path);
    return;
  }
}
