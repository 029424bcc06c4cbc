#include "shell/shell_restart.h"

#include <cstring>

#include "shell/process_list.h"
#include "shell/shell_path.h"
#include "shell/shell_token.h"

namespace {

// The size of a tool-help entry's file name; PSAPI paths are asked for in the same size.
const DWORD kProcessPathSize = 260;

void EndProcess(DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, processId);
  if (process == nullptr) return;
  TerminateProcess(process, 1);
  CloseHandle(process);
}

// The process that owns the desktop window. Ending it would take the desktop from every
// program, this one included. Windows keeps the desktop in a process of the system's own,
// never in the shell; Wine keeps it in its shell, explorer.exe, and a program whose desktop
// process has gone dies at its next use of the desktop's windows.
DWORD DesktopOwner() {
  DWORD processId = 0;
  GetWindowThreadProcessId(GetDesktopWindow(), &processId);
  return processId;
}

void StartFromPath(const char* path) {
  char commandLine[kProcessPathSize + 2];
  if (QuoteCommandPath(path, commandLine, sizeof commandLine)) WinExec(commandLine, SW_SHOW);
}

// The restart where the shell has rights of its own: its token is taken first, and without it
// the shell keeps running, since its successor would otherwise get the tool's rights.
void RestartWithToken(DWORD processId, const char* path, const char* tokenLibrary) {
  CShellToken token(processId, tokenLibrary);
  if (!token.Held()) return;
  EndProcess(processId);
  char commandLine[kProcessPathSize + 2];
  if (QuoteCommandPath(path, commandLine, sizeof commandLine)) {
    token.StartProcess(path, commandLine);
  }
}

// tokenLibrary names the library of the token functions where the shell must keep its own
// rights; null where it is started with WinExec.
void RestartShellWith(const char* tokenLibrary) {
  CProcessList processes;
  char path[kProcessPathSize];
  std::memset(path, 0, sizeof path);
  processes.StartWalk();

  const DWORD desktopOwner = DesktopOwner();
  DWORD processId = 0;
  while (processes.NextProcess(processId, path, sizeof path)) {
    // A path that filled the whole buffer comes without its NUL, and cut short anyway.
    path[sizeof path - 1] = '\0';
    if (!IsShellPath(path) || processId == desktopOwner) continue;
    if (tokenLibrary != nullptr) {
      RestartWithToken(processId, path, tokenLibrary);
      return;
    }
    // A shell we may not end keeps running; a second one is started beside it all the same.
    EndProcess(processId);
    StartFromPath(path);
    return;
  }
}

}  // namespace

void RestartShell() {
  RestartShellWith(CShellToken::SystemSplitsRights() ? "advapi32.dll" : nullptr);
}

void RestartShellWithTokenFunctionsFrom(const char* libraryName) { RestartShellWith(libraryName); }
