#include "platform/file_system_redirection.h"

#ifdef _WIN32
#include <windows.h>

namespace {

typedef BOOL(WINAPI* PFN_DISABLEREDIRECTION)(PVOID* oldValue);
typedef BOOL(WINAPI* PFN_REVERTREDIRECTION)(PVOID oldValue);

// Both functions are looked up at run time: XP x64 and Server 2003 SP1 are the first systems
// that export them, and an import would keep the program from starting on the older ones.
void* KernelFunction(const char* name) {
  HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
  return kernel != nullptr ? reinterpret_cast<void*>(GetProcAddress(kernel, name)) : nullptr;
}

}  // namespace

CFileSystemRedirectionOff::CFileSystemRedirectionOff() {
  const auto disable =
      reinterpret_cast<PFN_DISABLEREDIRECTION>(KernelFunction("Wow64DisableWow64FsRedirection"));
  // Refused where the thread is not redirected (a 32-bit Windows, a 64-bit program).
  m_turnedOff = disable != nullptr && disable(&m_oldValue) != FALSE;
}

CFileSystemRedirectionOff::~CFileSystemRedirectionOff() {
  if (!m_turnedOff) return;
  const auto revert =
      reinterpret_cast<PFN_REVERTREDIRECTION>(KernelFunction("Wow64RevertWow64FsRedirection"));
  if (revert != nullptr) revert(m_oldValue);
}

#else

// Natively no name is redirected.
CFileSystemRedirectionOff::CFileSystemRedirectionOff() {}
CFileSystemRedirectionOff::~CFileSystemRedirectionOff() {}

#endif
