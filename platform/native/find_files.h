// Native (POSIX) implementation of the run-time library's directory search, as far as the
// directory walk uses it: a pattern naming every entry of one directory ("DIR/*.*" or
// "DIR/*"), each entry's name and its directory and read-only bits. Entries come in the
// order the file system lists them, "." and ".." included, as on Windows. A symbolic link
// is not a directory here, whatever it points at, so a walk never follows one.
#pragma once

#include <cstdint>

#define _A_NORMAL 0x00u
#define _A_RDONLY 0x01u
#define _A_HIDDEN 0x02u
#define _A_SYSTEM 0x04u
#define _A_SUBDIR 0x10u
#define _A_ARCH 0x20u

struct _finddata_t {
  unsigned attrib;
  int64_t size;
  char name[260];
};

// The first entry of the pattern's directory into *record; a search handle, or -1 when the
// directory cannot be listed or has no entry.
intptr_t _findfirst(const char* pattern, _finddata_t* record);
// The next entry; 0 when there was one, -1 at the end.
int _findnext(intptr_t handle, _finddata_t* record);
int _findclose(intptr_t handle);
