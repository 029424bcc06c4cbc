// Absolute seeks on run-time library streams with 64-bit positions, so that a file offset
// of 2^31 or more lands (and the read after it comes back short) the same way in both
// builds, while a negative position fails and leaves the stream where it was.
#pragma once

#include <cstdint>
#include <cstdio>

inline bool SeekStream(FILE* stream, int64_t position) {
  if (position < 0) return false;
#ifdef _WIN32
  return fseeko64(stream, position, SEEK_SET) == 0;
#else
  static_assert(sizeof(off_t) >= 8, "64-bit file offsets");
  return fseeko(stream, static_cast<off_t>(position), SEEK_SET) == 0;
#endif
}

// The length of the stream's file, or -1; the position afterwards is unspecified.
inline int64_t StreamLength(FILE* stream) {
#ifdef _WIN32
  if (fseeko64(stream, 0, SEEK_END) != 0) return -1;
  return ftello64(stream);
#else
  if (fseeko(stream, 0, SEEK_END) != 0) return -1;
  return ftello(stream);
#endif
}
