/*
 * Masks two bits out of the file's current attributes, because setting replaces them all.
 */
#include "engines/common/writable_file.h"

#include "platform/win32_api.h"

void ClearReadOnlyAndHidden(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  SetFileAttributesA(
      path, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
}
