/*
 * Looks up six ntdll.dll functions on first use and hands out the complete table or null, so
 * callers test one pointer, not each function.
 */
#include "platform/nt/nt_calls.h"

#include "platform/system_function.h"

namespace {

NtCalls FindCalls(bool* found) {
  NtCalls calls = {};
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  *found = FindSystemFunction(ntdll, "NtCreateFile", &calls.createFile) &&
           FindSystemFunction(ntdll, "NtQueryDirectoryFile", &calls.queryDirectoryFile) &&
           FindSystemFunction(ntdll, "NtQueryInformationFile", &calls.queryInformationFile) &&
           FindSystemFunction(ntdll, "NtSetInformationFile", &calls.setInformationFile) &&
           FindSystemFunction(ntdll, "RtlNtStatusToDosError", &calls.statusToError) &&
           FindSystemFunction(ntdll, "RtlEqualUnicodeString", &calls.equalText);
  return calls;
}

}  // namespace

const NtCalls* TheNtCalls() {
  // Looked up once; the process's ntdll.dll never changes.
  static bool found = false;
  // The initialiser also sets found, so it must run before found is read in the return below.
  static const NtCalls calls = FindCalls(&found);
  return found ? &calls : nullptr;
}
