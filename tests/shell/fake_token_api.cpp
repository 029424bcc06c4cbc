// The fake token functions; see fake_token_api.h. Exported under the system's names and with
// its calling convention; the system's own declarations of them are renamed while windows.h
// is read, so that the definitions here are the only ones of those names.
#define OpenProcessToken SystemOpenProcessToken
#define DuplicateTokenEx SystemDuplicateTokenEx
#define CreateProcessWithTokenW SystemCreateProcessWithTokenW
#include "tests/shell/fake_token_api.h"
#undef OpenProcessToken
#undef DuplicateTokenEx
#undef CreateProcessWithTokenW

#include <cwchar>

namespace {

DWORD g_failure = FAKE_TOKEN_NO_FAILURE;
FakeTokenRecord g_record = {};
// The handle from the last successful duplication, kept for comparison only; the caller still owns
// it.
HANDLE g_copy = nullptr;

// Finds the system's function at run time, because a direct call by name inside this file would
// reach the fake again.
template <typename F>
F Real(const char* library, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(LoadLibraryA(library), name)));
}

}  // namespace

#define FAKE_EXPORT extern "C" __declspec(dllexport)

FAKE_EXPORT void WINAPI FakeTokenReset(DWORD failure) {
  g_failure = failure;
  g_record = FakeTokenRecord();
  g_copy = nullptr;
}

FAKE_EXPORT void WINAPI FakeTokenRecordOf(FakeTokenRecord* record) { *record = g_record; }

FAKE_EXPORT BOOL WINAPI OpenProcessToken(HANDLE process, DWORD access, HANDLE* token) {
  // A chosen failure returns before the system is asked, so neither the caller's handle nor the
  // record changes.
  if (g_failure == FAKE_TOKEN_OPEN_FAILS) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  typedef BOOL(WINAPI * PFN)(HANDLE, DWORD, HANDLE*);
  if (!Real<PFN>("advapi32.dll", "OpenProcessToken")(process, access, token)) return FALSE;
  // Recorded only after the real call succeeded, and read from the process handle itself.
  g_record.openedProcessId = GetProcessId(process);
  return TRUE;
}

FAKE_EXPORT BOOL WINAPI DuplicateTokenEx(HANDLE token, DWORD access,
                                         SECURITY_ATTRIBUTES* attributes, int impersonation,
                                         int tokenType, HANDLE* newToken) {
  if (g_failure == FAKE_TOKEN_DUPLICATE_FAILS) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  typedef BOOL(WINAPI * PFN)(HANDLE, DWORD, SECURITY_ATTRIBUTES*, int, int, HANDLE*);
  if (!Real<PFN>("advapi32.dll", "DuplicateTokenEx")(token, access, attributes, impersonation,
                                                     tokenType, newToken)) {
    return FALSE;
  }
  // Remembered so that CreateProcessWithTokenW can tell this copy from another token, such as the
  // one first opened.
  g_copy = *newToken;
  return TRUE;
}

FAKE_EXPORT BOOL WINAPI CreateProcessWithTokenW(HANDLE token, DWORD, const WCHAR* application,
                                                WCHAR* commandLine, DWORD creationFlags,
                                                void* environment, const WCHAR* directory,
                                                STARTUPINFOW* startup,
                                                PROCESS_INFORMATION* started) {
  // The record is filled before the failure check, so a start that is made to fail still counts
  // and shows its path.
  ++g_record.startCalls;
  // Without the null test, a null token would match g_copy when nothing has been duplicated since
  // the reset.
  g_record.startedWithTheCopy = token != nullptr && token == g_copy;
  if (application != nullptr) {
    std::wcsncpy(g_record.startedPath, application, MAX_PATH);
    // wcsncpy adds no terminator when the path has MAX_PATH or more characters, so the last
    // element is set by hand.
    g_record.startedPath[MAX_PATH] = L'\0';
  }
  if (g_failure == FAKE_TOKEN_START_FAILS) {
    SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    return FALSE;
  }
  // The program really starts, but under the calling process's own token: the token argument and
  // the logon flags are not passed on. The process and thread handles in started are the caller's
  // to close.
  return CreateProcessW(application, commandLine, nullptr, nullptr, FALSE, creationFlags,
                        environment, directory, startup, started);
}
