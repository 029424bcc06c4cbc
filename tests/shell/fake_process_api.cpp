// The fake process functions; see fake_process_api.h. Exported under the system's names with
// the system's calling convention, so the enumerators cannot tell them apart.
#include "tests/shell/fake_process_api.h"

#include <cstdio>
#include <cstring>

namespace {

const DWORD kMaxFakes = 1024;

FakeProcessEntry g_entries[kMaxFakes];
DWORD g_entryCount = 0;
// One position shared by all snapshots; Process32First rewinds it.
DWORD g_nextEntry = 0;
BOOL g_snapshotFails = FALSE;
HANDLE g_lastSnapshot = nullptr;

DWORD g_ids[kMaxFakes];
DWORD g_idCount = 0;
DWORD g_reportedBytes = 0;
BOOL g_enumFails = FALSE;
DWORD g_failModulesCall = 0;
DWORD g_modulesCalls = 0;

// A small structure of our own with the narrow entry's layout, so that no system header
// declares these names before we define them.
struct Entry {
  DWORD dwSize, cntUsage, th32ProcessID;
  ULONG_PTR th32DefaultHeapID;
  DWORD th32ModuleID, cntThreads, th32ParentProcessID;
  LONG pcPriClassBase;
  DWORD dwFlags;
  char szExeFile[260];
};
static_assert(sizeof(Entry) == (sizeof(void*) == 8 ? 304 : 296), "narrow process entry layout");

// Fails unless the caller has set dwSize, and once the position is past the last entry. Only the
// id and the name are written; the other fields keep what the caller had there.
BOOL FillEntry(Entry* entry) {
  if (entry == nullptr || entry->dwSize != sizeof(Entry) || g_nextEntry >= g_entryCount)
    return FALSE;
  entry->th32ProcessID = g_entries[g_nextEntry].processId;
  std::memcpy(entry->szExeFile, g_entries[g_nextEntry].exeFile, sizeof entry->szExeFile);
  return TRUE;
}

}  // namespace

#define FAKE_EXPORT extern "C" __declspec(dllexport)

FAKE_EXPORT void WINAPI FakeSetSnapshot(const FakeProcessEntry* entries, DWORD count, BOOL fail) {
  // Entries beyond the array's capacity are dropped. The rest are copied, so the caller's array
  // may go away afterwards.
  g_entryCount = count < kMaxFakes ? count : kMaxFakes;
  std::memcpy(g_entries, entries, g_entryCount * sizeof *entries);
  g_snapshotFails = fail;
}

FAKE_EXPORT HANDLE WINAPI FakeLastSnapshot() { return g_lastSnapshot; }

FAKE_EXPORT void WINAPI FakeSetProcesses(const DWORD* ids, DWORD count, DWORD reportedBytes,
                                         BOOL fail, DWORD failModulesCall) {
  g_idCount = count < kMaxFakes ? count : kMaxFakes;
  std::memcpy(g_ids, ids, g_idCount * sizeof *ids);
  g_reportedBytes = reportedBytes;
  g_enumFails = fail;
  g_failModulesCall = failModulesCall;
  // Restarts the count, so failModulesCall is counted from this call on.
  g_modulesCalls = 0;
}

FAKE_EXPORT HANDLE WINAPI CreateToolhelp32Snapshot(DWORD, DWORD) {
  if (g_snapshotFails) return INVALID_HANDLE_VALUE;
  // The caller owns this handle and closes it; the copy kept here is only for FakeLastSnapshot. A
  // failed snapshot leaves the previous value in place.
  g_lastSnapshot = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  return g_lastSnapshot;
}

FAKE_EXPORT BOOL WINAPI Process32First(HANDLE snapshot, Entry* entry) {
  if (snapshot == INVALID_HANDLE_VALUE || snapshot == nullptr) return FALSE;
  g_nextEntry = 0;
  return FillEntry(entry);
}

#ifndef QC_FAKE_PARTIAL
FAKE_EXPORT BOOL WINAPI Process32Next(HANDLE snapshot, Entry* entry) {
  if (snapshot == INVALID_HANDLE_VALUE || snapshot == nullptr) return FALSE;
  // Moves on before filling, since the current entry was already delivered. With two entries,
  // First gives index 0, Next gives index 1, and the following Next reaches 2 and returns FALSE.
  ++g_nextEntry;
  return FillEntry(entry);
}
#endif

FAKE_EXPORT BOOL WINAPI EnumProcesses(DWORD* ids, DWORD bytes, DWORD* bytesReturned) {
  if (g_enumFails) return FALSE;
  // Whole ids only: a buffer of 10 bytes takes two. A list that does not fit is cut short and the
  // call still succeeds.
  DWORD fit = bytes / sizeof *ids;
  DWORD copied = g_idCount < fit ? g_idCount : fit;
  std::memcpy(ids, g_ids, copied * sizeof *ids);
  *bytesReturned = g_reportedBytes != 0 ? g_reportedBytes : copied * sizeof *ids;
  return TRUE;
}

FAKE_EXPORT BOOL WINAPI EnumProcessModules(HANDLE, HMODULE* modules, DWORD bytes,
                                           DWORD* bytesNeeded) {
  ++g_modulesCalls;
  // The counter is already at least 1 here, so a failModulesCall of 0 never matches.
  if (g_modulesCalls == g_failModulesCall || bytes < sizeof *modules) return FALSE;
  modules[0] = reinterpret_cast<HMODULE>(0x400000);
  *bytesNeeded = sizeof *modules;
  return TRUE;
}

#ifndef QC_FAKE_PARTIAL
FAKE_EXPORT DWORD WINAPI GetModuleFileNameExA(HANDLE process, HMODULE, char* path, DWORD size) {
  int written = std::snprintf(path, size, "C:\\fake\\%lu.exe", GetProcessId(process));
  // snprintf returns the length the full path needs, without the NUL. For id 1234 that is 16, so a
  // size of 16 gives 0 and a size of 17 gives 16.
  return written > 0 && static_cast<DWORD>(written) < size ? static_cast<DWORD>(written) : 0;
}
#endif
