// A stand-in for the system's process functions, built as a DLL of its own
// (qc_fake_process_api.dll, and qc_fake_process_api_partial.dll, which lacks Process32Next and
// GetModuleFileNameExA). The tests reach the controls below through GetProcAddress only: an
// import would keep the DLL loaded and hide whether the enumerator frees it.
#pragma once

#include <windows.h>

struct FakeProcessEntry {
  DWORD processId;
  char exeFile[260];  // copied as it stands, so a full one carries no NUL
};

// Tool-help: the entries every snapshot holds, and whether taking a snapshot fails.
typedef void(WINAPI* PFN_FAKESETSNAPSHOT)(const FakeProcessEntry* entries, DWORD count, BOOL fail);
// Tool-help: the handle of the last snapshot taken (a real event handle, so its closing shows).
typedef HANDLE(WINAPI* PFN_FAKELASTSNAPSHOT)();
// PSAPI: the ids EnumProcesses copies; reportedBytes, when not 0, is the byte count it claims
// instead of the true one; fail makes it fail. The module list of a process cannot be read on
// the failModulesCall-th EnumProcessModules call (1-based; 0 for never). Every readable process
// has the path "C:\fake\<id>.exe".
typedef void(WINAPI* PFN_FAKESETPROCESSES)(const DWORD* ids, DWORD count, DWORD reportedBytes,
                                           BOOL fail, DWORD failModulesCall);
