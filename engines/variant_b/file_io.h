// Positioned reads and writes on a Win32 file handle that count only complete transfers.
#pragma once

#include <cstdint>

#include "platform/win32_api.h"

namespace variant_b {

// An absolute seek with a 32-bit distance and no high part. It has landed only when the
// call did not fail and the position it reports is the one asked for: the failure value
// 0xFFFFFFFF is also a position, so the result alone cannot tell them apart. Without a high
// part a distance of 2^31 or more is negative and always fails.
inline bool SeekTo(HANDLE file, uint32_t position) {
  if (position > 0x7FFFFFFFu) return false;
  const DWORD landed = SetFilePointer(file, static_cast<LONG>(position), nullptr, FILE_BEGIN);
  return landed != INVALID_SET_FILE_POINTER && landed == position;
}

// The number of bytes read (short at the end of the file), or -1 when the read failed.
inline int64_t ReadSome(HANDLE file, void* buffer, uint32_t length) {
  DWORD got = 0;
  if (!ReadFile(file, buffer, length, &got, nullptr)) return -1;
  return got;
}

inline bool ReadExactly(HANDLE file, void* buffer, uint32_t length) {
  return ReadSome(file, buffer, length) == static_cast<int64_t>(length);
}

inline bool WriteExactly(HANDLE file, const void* buffer, uint32_t length) {
  DWORD put = 0;
  return WriteFile(file, buffer, length, &put, nullptr) && put == length;
}

// The file's length when it fits in 32 bits, else -1. The position afterwards is
// unspecified.
inline int64_t FileLength(HANDLE file) {
  SetLastError(ERROR_SUCCESS);
  const DWORD end = SetFilePointer(file, 0, nullptr, FILE_END);
  if (end == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return -1;
  return end;
}

}  // namespace variant_b
