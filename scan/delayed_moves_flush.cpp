#include "scan/delayed_moves_flush.h"

#include "platform/win32_api.h"

bool FlushDelayedMoves() {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                    KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
    return false;
  }
  // Returns once the whole hive that holds the key is on the disk.
  const bool flushed = RegFlushKey(key) == ERROR_SUCCESS;
  RegCloseKey(key);
  return flushed;
}
