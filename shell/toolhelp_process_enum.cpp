#include "shell/toolhelp_process_enum.h"

#include <cstring>

// The narrow entry: 296 bytes for a 32-bit program, 304 for a 64-bit one, whose default heap
// id is pointer-sized (and so aligned to 8 bytes).
static_assert(sizeof(PROCESSENTRY32) == (sizeof(void*) == 8 ? 304 : 296),
              "narrow PROCESSENTRY32 is 296 bytes (304 in a 64-bit program)");

CToolhelpProcessEnum::CToolhelpProcessEnum()
    : CToolhelpProcessEnum("KERNEL32.DLL", "kernel32.dll") {}

CToolhelpProcessEnum::CToolhelpProcessEnum(const char* loadedName, const char* libraryName)
    : m_hKernel(GetModuleHandleA(loadedName)),
      m_hSnapshot(INVALID_HANDLE_VALUE),
      m_entry(),
      m_pfnCreateToolhelp32Snapshot(nullptr),
      m_pfnProcess32First(nullptr),
      m_pfnProcess32Next(nullptr),
      m_bFreeKernel(FALSE),
      m_bHaveEntry(FALSE) {
  if (m_hKernel == nullptr) {
    m_hKernel = LoadLibraryA(libraryName);
    // GetModuleHandleA adds no reference, so only a module loaded here may be freed by the
    // destructor.
    m_bFreeKernel = m_hKernel != nullptr;
  }
  // GetProcAddress on a null module would search the program itself.
  if (m_hKernel == nullptr) return;
  m_pfnCreateToolhelp32Snapshot = reinterpret_cast<PFN_CREATESNAPSHOT>(
      reinterpret_cast<void*>(GetProcAddress(m_hKernel, "CreateToolhelp32Snapshot")));
  m_pfnProcess32First = reinterpret_cast<PFN_PROCESSWALK>(
      reinterpret_cast<void*>(GetProcAddress(m_hKernel, "Process32First")));
  m_pfnProcess32Next = reinterpret_cast<PFN_PROCESSWALK>(
      reinterpret_cast<void*>(GetProcAddress(m_hKernel, "Process32Next")));
  // Process32First fails unless dwSize is set; once is enough, since the same entry serves every
  // call.
  if (HaveFunctions()) m_entry.dwSize = sizeof m_entry;
}

CToolhelpProcessEnum::~CToolhelpProcessEnum() {
  if (HaveSnapshot()) CloseHandle(m_hSnapshot);
  if (m_bFreeKernel) FreeLibrary(m_hKernel);
}

bool CToolhelpProcessEnum::HaveFunctions() const {
  return m_pfnCreateToolhelp32Snapshot != nullptr && m_pfnProcess32First != nullptr &&
         m_pfnProcess32Next != nullptr;
}

bool CToolhelpProcessEnum::HaveSnapshot() const {
  return m_hSnapshot != INVALID_HANDLE_VALUE && m_hSnapshot != nullptr;
}

bool CToolhelpProcessEnum::TakeSnapshot() {
  if (!HaveFunctions()) return false;
  // A second snapshot replaces the first; its handle would otherwise stay open.
  if (HaveSnapshot()) CloseHandle(m_hSnapshot);
  // A failure is stored too, so HaveSnapshot then says no and the closed handle is not used again.
  m_hSnapshot = m_pfnCreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  return HaveSnapshot();
}

bool CToolhelpProcessEnum::FirstProcess() {
  // The checks run left to right, so no null function is called. An empty walk shows only at the
  // first NextProcess.
  m_bHaveEntry = HaveFunctions() && HaveSnapshot() && m_pfnProcess32First(m_hSnapshot, &m_entry);
  return true;
}

bool CToolhelpProcessEnum::NextProcess(DWORD& processId, char* path, DWORD pathSize) {
  processId = m_entry.th32ProcessID;
  // strncpy's contract, bounded by the entry too: a name that fills szExeFile has no NUL.
  if (path != nullptr && pathSize > 0) {
    size_t length = strnlen(m_entry.szExeFile, sizeof m_entry.szExeFile);
    // For "explorer.exe" (12 characters) and a pathSize of 260, 12 bytes are copied and 248
    // zeroed; with a pathSize of 12 no NUL is written.
    size_t copied = length < pathSize ? length : pathSize;
    std::memcpy(path, m_entry.szExeFile, copied);
    std::memset(path + copied, 0, pathSize - copied);
  }

  bool delivered = m_bHaveEntry != FALSE;
  // Fetched last, because it overwrites the entry copied above.
  if (delivered) m_bHaveEntry = m_pfnProcess32Next(m_hSnapshot, &m_entry);
  return delivered;
}
