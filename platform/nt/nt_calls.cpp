#include "platform/nt/nt_calls.h"

namespace {

template <typename F>
bool Look(HMODULE ntdll, const char* name, F* function) {
  *function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(ntdll, name)));
  return *function != nullptr;
}

NtCalls FindCalls(bool* found) {
  NtCalls calls = {};
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  *found = ntdll != nullptr && Look(ntdll, "NtCreateFile", &calls.createFile) &&
           Look(ntdll, "NtQueryDirectoryFile", &calls.queryDirectoryFile) &&
           Look(ntdll, "NtQueryInformationFile", &calls.queryInformationFile) &&
           Look(ntdll, "NtSetInformationFile", &calls.setInformationFile) &&
           Look(ntdll, "RtlNtStatusToDosError", &calls.statusToError) &&
           Look(ntdll, "RtlEqualUnicodeString", &calls.equalText);
  return calls;
}

}  // namespace

const NtCalls* TheNtCalls() {
  // Looked up once; the process's ntdll.dll never changes.
  static bool found = false;
  static const NtCalls calls = FindCalls(&found);
  return found ? &calls : nullptr;
}
