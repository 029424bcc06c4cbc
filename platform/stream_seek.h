// Absolute seeks on run-time library streams with 64-bit positions, so that a file offset
// of 2^31 or more lands (and the read after it comes back short) the same way in both
// builds, while a negative position fails and leaves the stream where it was.
//
// On Windows the position goes through fsetpos, whose fpos_t is 64 bits wide in every
// msvcrt.dll, and the length comes from the file's handle: the run-time's own 64-bit seek
// helpers (_fseeki64, _filelengthi64) are newer than the systems the tool starts on.
#pragma once

#include <cstdint>
#include <cstdio>

#ifdef _WIN32
#include "platform/win32_api.h"
#endif

inline bool SeekStream(FILE* stream, int64_t position) {
  if (position < 0) return false;
#ifdef _WIN32
  static_assert(sizeof(fpos_t) == 8, "64-bit stream positions");
  const fpos_t where = position;
  return fsetpos(stream, &where) == 0;
#else
  static_assert(sizeof(off_t) >= 8, "64-bit file offsets");
  return fseeko(stream, static_cast<off_t>(position), SEEK_SET) == 0;
#endif
}

// The length of the stream's file, or -1; the position afterwards is unspecified.
inline int64_t StreamLength(FILE* stream) {
#ifdef _WIN32
  // Written bytes still in the stream's buffer count, as they would after a seek to the end.
  if (fflush(stream) != 0) return -1;
  const intptr_t handle = _get_osfhandle(_fileno(stream));
  if (handle == -1) return -1;
  DWORD high = 0;
  const DWORD low = GetFileSize(reinterpret_cast<HANDLE>(handle), &high);
  if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return -1;
  return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
#else
  if (fseeko(stream, 0, SEEK_END) != 0) return -1;
  return ftello(stream);
#endif
}
