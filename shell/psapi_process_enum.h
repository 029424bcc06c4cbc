// Processes through the process status functions of "PSAPI.DLL" (the NT family). The library
// is loaded at run time: the 95/98/Me family has none, and an import would keep the program
// from starting there.
#pragma once

#include "shell/process_enum.h"

class CPsapiProcessEnum : public CProcessEnum {
 public:
  CPsapiProcessEnum();
  ~CPsapiProcessEnum() override;
  CPsapiProcessEnum(const CPsapiProcessEnum&) = delete;
  CPsapiProcessEnum& operator=(const CPsapiProcessEnum&) = delete;

  // A process that cannot be queried is still delivered, with its id and an empty path.
  bool NextProcess(DWORD& processId, char* path, DWORD pathSize) override;
  bool FirstProcess() override;
  // At most the first 512 processes of the system's list are recorded.
  bool TakeSnapshot() override;

 protected:
  // Loads the functions from libraryName; the tests name a library of their own.
  explicit CPsapiProcessEnum(const char* libraryName);

 private:
  static constexpr DWORD kMaxProcesses = 512;
  static constexpr DWORD kMaxModules = 64;
  typedef BOOL(WINAPI* PFN_ENUMPROCESSES)(DWORD* ids, DWORD bytes, DWORD* bytesReturned);
  typedef DWORD(WINAPI* PFN_GETMODULEFILENAMEEX)(HANDLE process, HMODULE module, char* path,
                                                 DWORD size);
  typedef BOOL(WINAPI* PFN_ENUMPROCESSMODULES)(HANDLE process, HMODULE* modules, DWORD bytes,
                                               DWORD* bytesNeeded);

  bool HaveFunctions() const;
  bool ReadExecutablePath(DWORD processId, char* path, DWORD pathSize) const;

  HMODULE m_hPsapi;
  PFN_ENUMPROCESSES m_pfnEnumProcesses;
  PFN_GETMODULEFILENAMEEX m_pfnGetModuleFileNameExA;
  PFN_ENUMPROCESSMODULES m_pfnEnumProcessModules;
  DWORD m_processIds[kMaxProcesses];
  DWORD m_processCount;
  DWORD m_nextIndex;
};
