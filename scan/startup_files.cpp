#include "scan/startup_files.h"

#include <windows.h>

#include "platform/system_function.h"

namespace {

using GetSystemWindowsDirectoryAFn = UINT(WINAPI*)(LPSTR buffer, UINT size);

// The system's Windows folder: on a terminal server GetWindowsDirectory gives each user a
// folder of their own, which is not the one the next start looks in.
std::string WindowsFolder() {
  char folder[MAX_PATH];
  GetSystemWindowsDirectoryAFn systemWindows = nullptr;
  FindSystemFunction(GetModuleHandleA("kernel32.dll"), "GetSystemWindowsDirectoryA",
                     &systemWindows);
  const UINT length = systemWindows != nullptr ? systemWindows(folder, sizeof folder)
                                               : GetWindowsDirectoryA(folder, sizeof folder);
  if (length == 0 || length >= sizeof folder) return "";
  return std::string(folder, length);
}

}  // namespace

std::string StartupFolder() {
  const std::string windows = WindowsFolder();
  if (windows.empty()) return "";
  const std::string folder = windows + (windows.back() == '\\' ? "" : "\\") + "QuelderClean";
  // It takes the Windows folder's rights: administrators and the system change it, nobody else.
  if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    return "";
  const DWORD attributes = GetFileAttributesA(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return "";
  return folder;
}

std::string StartupProgramPath() {
  const std::string folder = StartupFolder();
  return folder.empty() ? "" : folder + "\\startup.exe";
}

std::string StartupLogPath() {
  const std::string folder = StartupFolder();
  return folder.empty() ? "" : folder + "\\startup.log";
}
