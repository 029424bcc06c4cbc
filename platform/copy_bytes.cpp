/*
 * Rewinds the source and copies it to the target in 64 KiB pieces until a read yields zero bytes,
 * which marks the end.
 */
#include "platform/copy_bytes.h"

#include <vector>

bool CopyBytes(HANDLE source, HANDLE target) {
  if (SetFilePointer(source, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(source, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
      return false;
    if (got == 0) return true;
    DWORD put = 0;
    if (!WriteFile(target, buffer.data(), got, &put, nullptr) || put != got) return false;
  }
}
