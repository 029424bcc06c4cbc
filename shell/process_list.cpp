/*
 * Picks the enumerator for the running Windows family once, at construction, and passes each walk
 * on to it. Without one, StartWalk and NextProcess return false.
 */
#include "shell/process_list.h"

#include <new>

#include "shell/psapi_process_enum.h"
#include "shell/toolhelp_process_enum.h"

static_assert(sizeof(OSVERSIONINFOA) == 148, "OSVERSIONINFOA is 148 bytes");

static CProcessEnum* CreateEnumForPlatform() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  // On failure the platform stays 0, which is neither family.
  GetVersionExA(&version);
  switch (version.dwPlatformId) {
    case VER_PLATFORM_WIN32_WINDOWS:
      return new (std::nothrow) CToolhelpProcessEnum();
    case VER_PLATFORM_WIN32_NT:
      return new (std::nothrow) CPsapiProcessEnum();
    default:
      return nullptr;
  }
}

CProcessList::CProcessList() : m_pEnum(CreateEnumForPlatform()) {}

CProcessList::~CProcessList() { delete m_pEnum; }

bool CProcessList::StartWalk() {
  if (m_pEnum == nullptr) return false;
  // The result can be ignored: after a failed snapshot either enumerator delivers nothing, so the
  // walk is merely empty, though StartWalk still returns true.
  m_pEnum->TakeSnapshot();
  return m_pEnum->FirstProcess();
}

bool CProcessList::NextProcess(DWORD& processId, char* path, DWORD pathSize) {
  return m_pEnum != nullptr && m_pEnum->NextProcess(processId, path, pathSize);
}
