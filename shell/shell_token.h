// The rights of the running shell, kept for the shell that replaces it. From Vista on the
// tool runs elevated, and a program gets the rights of the one that starts it: a shell that
// the tool started itself would run elevated, and so would every program the user opens
// from it. There the new shell is started with the token of the old one, taken before that
// one is ended. Earlier systems give a user one set of rights, and the shell is started as
// before, with WinExec.
//
// The token functions are looked up at run time: the 95/98/Me family has none of them, and
// CreateProcessWithTokenW came with Vista.
#pragma once

#include <windows.h>

class CShellToken {
 public:
  // Whether the running system splits a user's rights: the NT family from version 6 (Vista).
  static bool SystemSplitsRights();

  // Takes the primary token of process processId, with the token functions of libraryName
  // ("advapi32.dll"; the tests name a library of their own).
  CShellToken(DWORD processId, const char* libraryName);
  ~CShellToken();
  CShellToken(const CShellToken&) = delete;
  CShellToken& operator=(const CShellToken&) = delete;

  bool Held() const { return m_hToken != nullptr; }
  // Starts the program at path with the token, commandLine as its command line, shown as
  // WinExec(SW_SHOW) would show it, and like WinExec waits (up to 30 s) until it is ready for
  // input. False when it was not started.
  bool StartProcess(const char* path, const char* commandLine) const;

 private:
  typedef BOOL(WINAPI* PFN_OPENPROCESSTOKEN)(HANDLE process, DWORD access, HANDLE* token);
  typedef BOOL(WINAPI* PFN_DUPLICATETOKENEX)(HANDLE token, DWORD access,
                                             SECURITY_ATTRIBUTES* attributes, int impersonation,
                                             int tokenType, HANDLE* newToken);
  typedef BOOL(WINAPI* PFN_CREATEPROCESSWITHTOKENW)(
      HANDLE token, DWORD logonFlags, const WCHAR* applicationName, WCHAR* commandLine,
      DWORD creationFlags, void* environment, const WCHAR* currentDirectory,
      STARTUPINFOW* startupInfo, PROCESS_INFORMATION* processInformation);

  void TakeToken(DWORD processId);

  HMODULE m_hLibrary;
  PFN_OPENPROCESSTOKEN m_pfnOpenProcessToken;
  PFN_DUPLICATETOKENEX m_pfnDuplicateTokenEx;
  PFN_CREATEPROCESSWITHTOKENW m_pfnCreateProcessWithTokenW;
  HANDLE m_hToken;
};
