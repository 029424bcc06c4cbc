#include "app/hyperlink/link_launch.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>

#include "app/hyperlink/link_command.h"
#include "engines/common/bounds.h"
#include "framework/win_app.h"

namespace {

struct LaunchError {
  int code;
  const char* text;
};

// The codes of ShellExecute and of WinExec (which reports 0, 2, 3 and 11) share this table.
const LaunchError kLaunchErrors[] = {
    {0, "The operating system is out\nof memory or resources."},
    {SE_ERR_FNF, "The specified file was not found."},
    {SE_ERR_PNF, "The specified path was not found."},
    {SE_ERR_ACCESSDENIED, "The operating system denied\naccess to the specified file."},
    {SE_ERR_OOM, "There was not enough memory to complete the operation."},
    {ERROR_BAD_FORMAT, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
    {SE_ERR_SHARE, "A sharing violation occurred. "},
    {SE_ERR_ASSOCINCOMPLETE, "The filename association is\nincomplete or invalid."},
    {SE_ERR_DDETIMEOUT,
     "The DDE transaction could not\nbe completed because the request timed out."},
    {SE_ERR_DDEFAIL, "The DDE transaction failed."},
    {SE_ERR_DDEBUSY,
     "The DDE transaction could not\nbe completed because other DDE transactions\nwere being "
     "processed."},
    {SE_ERR_NOASSOC, "There is no application associated\nwith the given filename extension."},
    {SE_ERR_DLLNOTFOUND, "The specified dynamic-link library was not found."},
};

}  // namespace

bool BuildOpenCommand(const char* openCommand, const char* target, char* out, std::size_t outSize) {
  if (outSize == 0) return false;
  out[0] = '\0';
  const char* cut = std::strstr(openCommand, "\"%1\"");
  if (!cut) cut = std::strstr(openCommand, "%1");
  std::size_t keep = cut ? std::size_t(cut - openCommand) : std::strlen(openCommand);
  std::size_t targetLength = std::strlen(target);
  // The space, the target and the terminator follow the kept part.
  if (!InBounds(keep, targetLength + 2, outSize)) return false;
  std::memcpy(out, openCommand, keep);
  out[keep] = ' ';
  std::memcpy(out + keep + 1, target, targetLength);
  out[keep + 1 + targetLength] = '\0';
  return true;
}

std::string LaunchErrorMessage(int result) {
  std::string reason;
  for (const LaunchError& e : kLaunchErrors)
    if (e.code == result) reason = e.text;
  if (reason.empty()) {
    char unknown[64];
    std::snprintf(unknown, sizeof unknown, "Unknown Error (%d) occurred.", result);
    reason = unknown;
  }
  return "Can't open link:\n\n" + reason;
}

LONG ReadKeyDefaultValue(HKEY root, const char* keyName, char* value) {
  HKEY key = nullptr;
  LONG status = RegOpenKeyExA(root, keyName, 0, KEY_QUERY_VALUE, &key);
  if (status != ERROR_SUCCESS) return status;
  // One spare zero behind the buffer the registry fills: the text stays terminated even when
  // the stored value has no terminator of its own.
  char text[MAX_PATH + 1] = {};
  LONG size = MAX_PATH;
  status = RegQueryValueA(key, nullptr, text, &size);
  RegCloseKey(key);
  // An unset or overlong value leaves nothing defined to copy; the caller sees the failure.
  if (status != ERROR_SUCCESS) return status;
  std::size_t length = strnlen(text, MAX_PATH - 1);
  std::memcpy(value, text, length);
  value[length] = '\0';
  return ERROR_SUCCESS;
}

int LaunchLink(const char* target, int showCommand) {
  int result = int(INT_PTR(ShellExecuteA(nullptr, "open", target, nullptr, nullptr, showCommand)));
  if (result > 32) return result;

  // The shell could not open it: use the open command of the class of ".htm" files. An empty
  // class name or command counts as no association.
  char buffer[2 * MAX_PATH];
  if (ReadKeyDefaultValue(HKEY_CLASSES_ROOT, ".htm", buffer) != ERROR_SUCCESS || buffer[0] == '\0')
    return result;
  std::strcat(buffer, "\\shell\\open\\command");  // a class name is at most 259 characters
  if (ReadKeyDefaultValue(HKEY_CLASSES_ROOT, buffer, buffer) != ERROR_SUCCESS || buffer[0] == '\0')
    return result;

  char commandLine[kLinkCommandSize];
  if (!BuildOpenCommand(buffer, target, commandLine, sizeof commandLine)) return result;
  return int(WinExec(commandLine, UINT(showCommand)));
}

void ReportLaunchError(int result) {
  // The application's message box: owned by the active window, captioned with the title.
  std::string text = LaunchErrorMessage(result);
  AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION | MB_OK);
}
