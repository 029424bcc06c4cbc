/*
 * Copies the process ids into a fixed array in one call and looks up each path only when the walk
 * reaches its id, so a process that has ended by then may come with an empty path. TakeSnapshot
 * leaves the position alone; FirstProcess must follow it to start at the first id.
 */
#include "shell/psapi_process_enum.h"

CPsapiProcessEnum::CPsapiProcessEnum() : CPsapiProcessEnum("PSAPI.DLL") {}

CPsapiProcessEnum::CPsapiProcessEnum(const char* libraryName)
    : m_hPsapi(LoadLibraryA(libraryName)),
      m_pfnEnumProcesses(nullptr),
      m_pfnGetModuleFileNameExA(nullptr),
      m_pfnEnumProcessModules(nullptr),
      m_processIds(),
      m_processCount(0),
      m_nextIndex(0) {
  // Without the library the pointers stay null and TakeSnapshot fails.
  if (m_hPsapi == nullptr) return;
  m_pfnEnumProcesses = reinterpret_cast<PFN_ENUMPROCESSES>(
      reinterpret_cast<void*>(GetProcAddress(m_hPsapi, "EnumProcesses")));
  m_pfnGetModuleFileNameExA = reinterpret_cast<PFN_GETMODULEFILENAMEEX>(
      reinterpret_cast<void*>(GetProcAddress(m_hPsapi, "GetModuleFileNameExA")));
  m_pfnEnumProcessModules = reinterpret_cast<PFN_ENUMPROCESSMODULES>(
      reinterpret_cast<void*>(GetProcAddress(m_hPsapi, "EnumProcessModules")));
}

CPsapiProcessEnum::~CPsapiProcessEnum() {
  if (m_hPsapi != nullptr) FreeLibrary(m_hPsapi);
}

bool CPsapiProcessEnum::HaveFunctions() const {
  return m_pfnEnumProcesses != nullptr && m_pfnGetModuleFileNameExA != nullptr &&
         m_pfnEnumProcessModules != nullptr;
}

bool CPsapiProcessEnum::TakeSnapshot() {
  // Cleared before anything can fail, so that a failed snapshot gives an empty walk and not the
  // ids of the one before.
  m_processCount = 0;
  if (!HaveFunctions()) return false;
  DWORD bytesReturned = 0;
  if (!m_pfnEnumProcesses(m_processIds, sizeof m_processIds, &bytesReturned)) return false;
  // Trust the reported size no further than the array: the walk reads ids by this count.
  DWORD count = bytesReturned / sizeof m_processIds[0];
  // With 4-byte ids, 40 bytes reported make 10 processes; a full array is 2048 bytes, or 512.
  m_processCount = count < kMaxProcesses ? count : kMaxProcesses;
  return true;
}

bool CPsapiProcessEnum::FirstProcess() {
  m_nextIndex = 0;
  return true;
}

bool CPsapiProcessEnum::NextProcess(DWORD& processId, char* path, DWORD pathSize) {
  if (m_nextIndex >= m_processCount) return false;
  processId = m_processIds[m_nextIndex];
  // A process we may not query gets an empty path, never the path of the one before it.
  if (!ReadExecutablePath(processId, path, pathSize) && path != nullptr && pathSize > 0)
    path[0] = '\0';
  ++m_nextIndex;
  return true;
}

bool CPsapiProcessEnum::ReadExecutablePath(DWORD processId, char* path, DWORD pathSize) const {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
  if (process == nullptr) return false;
  // The first module of the list is the executable.
  HMODULE modules[kMaxModules];
  DWORD bytesNeeded = 0;
  // The order matters: modules holds nothing until the first call succeeds, and modules[0] is set
  // only if at least one handle was reported. Only that one is used, so a longer list may be cut.
  bool read = m_pfnEnumProcessModules(process, modules, sizeof modules, &bytesNeeded) &&
              bytesNeeded >= sizeof modules[0] &&
              m_pfnGetModuleFileNameExA(process, modules[0], path, pathSize) != 0;
  CloseHandle(process);
  return read;
}
