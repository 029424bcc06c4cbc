// Processes through the tool-help snapshot functions of kernel32 (the 95/98/Me family). The
// functions are looked up by name at run time: the NT family's first releases lack them, and
// an import would keep the program from starting there.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include "shell/process_enum.h"

class CToolhelpProcessEnum : public CProcessEnum {
 public:
  CToolhelpProcessEnum();
  ~CToolhelpProcessEnum() override;
  CToolhelpProcessEnum(const CToolhelpProcessEnum&) = delete;
  CToolhelpProcessEnum& operator=(const CToolhelpProcessEnum&) = delete;

  // Each call delivers the entry fetched by the call before it (or by FirstProcess).
  bool NextProcess(DWORD& processId, char* path, DWORD pathSize) override;
  bool FirstProcess() override;
  bool TakeSnapshot() override;

 protected:
  // Takes the functions from the module loadedName when it is loaded, else loads libraryName
  // (and then frees it at the end). The program always uses kernel32; the tests name a module
  // of their own to show both ways.
  CToolhelpProcessEnum(const char* loadedName, const char* libraryName);

 private:
  typedef HANDLE(WINAPI* PFN_CREATESNAPSHOT)(DWORD flags, DWORD processId);
  typedef BOOL(WINAPI* PFN_PROCESSWALK)(HANDLE snapshot, PROCESSENTRY32* entry);

  bool HaveFunctions() const;
  bool HaveSnapshot() const;

  HMODULE m_hKernel;
  HANDLE m_hSnapshot;
  PROCESSENTRY32 m_entry;
  PFN_CREATESNAPSHOT m_pfnCreateToolhelp32Snapshot;
  PFN_PROCESSWALK m_pfnProcess32First;
  PFN_PROCESSWALK m_pfnProcess32Next;
  BOOL m_bFreeKernel;
  BOOL m_bHaveEntry;
};
