#include "shell/shell_token.h"

namespace {

// Rights and values from Vista's headers, which the tool's Windows 95/NT 4.0 view hides.
const DWORD kProcessQueryLimitedInformation = 0x1000;
const int kSecurityImpersonation = 2;  // SecurityImpersonation
const int kTokenPrimary = 1;           // TokenPrimary
// What CreateProcessWithTokenW asks of the token it is given.
const DWORD kTokenAccess = TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY;
// How long WinExec waits for the program it started to be ready for input.
const DWORD kReadyForInputMs = 30000;

// A narrow text as the wide one the function takes; false when it does not fit.
bool ToWide(const char* text, WCHAR* wide, int size) {
  return MultiByteToWideChar(CP_ACP, 0, text, -1, wide, size) != 0;
}

template <typename F>
F Lookup(HMODULE library, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

}  // namespace

bool CShellToken::SystemSplitsRights() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) return false;
  return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 6;
}

CShellToken::CShellToken(DWORD processId, const char* libraryName)
    : m_hLibrary(LoadLibraryA(libraryName)),
      m_pfnOpenProcessToken(nullptr),
      m_pfnDuplicateTokenEx(nullptr),
      m_pfnCreateProcessWithTokenW(nullptr),
      m_hToken(nullptr) {
  // GetProcAddress on a null module would search the program itself.
  if (m_hLibrary == nullptr) return;
  m_pfnOpenProcessToken = Lookup<PFN_OPENPROCESSTOKEN>(m_hLibrary, "OpenProcessToken");
  m_pfnDuplicateTokenEx = Lookup<PFN_DUPLICATETOKENEX>(m_hLibrary, "DuplicateTokenEx");
  m_pfnCreateProcessWithTokenW =
      Lookup<PFN_CREATEPROCESSWITHTOKENW>(m_hLibrary, "CreateProcessWithTokenW");
  // A token that could not be used to start anything is no use holding.
  if (m_pfnOpenProcessToken != nullptr && m_pfnDuplicateTokenEx != nullptr &&
      m_pfnCreateProcessWithTokenW != nullptr) {
    TakeToken(processId);
  }
}

CShellToken::~CShellToken() {
  if (m_hToken != nullptr) CloseHandle(m_hToken);
  if (m_hLibrary != nullptr) FreeLibrary(m_hLibrary);
}

void CShellToken::TakeToken(DWORD processId) {
  HANDLE process = OpenProcess(kProcessQueryLimitedInformation, FALSE, processId);
  if (process == nullptr) return;
  HANDLE processToken = nullptr;
  if (m_pfnOpenProcessToken(process, kTokenAccess, &processToken)) {
    // A copy of its own, so that the token stays whole after its process has ended.
    HANDLE copy = nullptr;
    if (m_pfnDuplicateTokenEx(processToken, kTokenAccess, nullptr, kSecurityImpersonation,
                              kTokenPrimary, &copy)) {
      m_hToken = copy;
    }
    CloseHandle(processToken);
  }
  CloseHandle(process);
}

bool CShellToken::StartProcess(const char* path, const char* commandLine) const {
  if (m_hToken == nullptr) return false;
  WCHAR widePath[MAX_PATH + 1];
  WCHAR wideCommandLine[MAX_PATH + 3];  // the path, its two quotes and the terminator
  if (!ToWide(path, widePath, MAX_PATH + 1) ||
      !ToWide(commandLine, wideCommandLine, MAX_PATH + 3)) {
    return false;
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION started = {};
  if (!m_pfnCreateProcessWithTokenW(m_hToken, 0, widePath, wideCommandLine, 0, nullptr, nullptr,
                                    &startup, &started)) {
    return false;
  }
  // As WinExec does, return once the new shell is ready for input. The scan must not race the
  // shell's start: under Wine the shell owns the desktop's windows, and a tool that goes on
  // while the new one is still coming up dies at its next release of the cursor clip (the X
  // server refuses the ended shell's clip window, and Xlib ends the process).
  WaitForInputIdle(started.hProcess, kReadyForInputMs);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}
