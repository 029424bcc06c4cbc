/*
 * Tests only whether the key opens; any failure, not just a missing key, gives false.
 */
#include "scan/windows_pe.h"

#include <windows.h>

bool RunsFromWindowsPe() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\MiniNT", 0,
                    KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}
