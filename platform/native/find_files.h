// Native (POSIX) implementation of the Win32 directory search, as far as the directory walk
// uses it: a pattern naming every entry of one directory ("DIR/*.*" or "DIR/*"), each
// entry's name, size and attributes. Entries come in the order the file system lists them,
// "." and ".." included, as on Windows. As Wine shows them, a symbolic link to a directory is
// a directory and a reparse point, one to anything else (or to nothing) a plain file; POSIX
// file systems keep no short names, so cAlternateFileName is always empty.
#pragma once

#include "platform/native/win32_files.h"

#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400u
#define ERROR_NO_MORE_FILES 18u
#define ERROR_NOT_SUPPORTED 50u

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;  // the reparse tag on Windows; left as the caller set it, as Wine does
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};

// The first entry of the pattern's directory into *data; a search handle, or
// INVALID_HANDLE_VALUE when the directory is not there (ERROR_PATH_NOT_FOUND), may not be
// listed (ERROR_ACCESS_DENIED), or has no entry (ERROR_FILE_NOT_FOUND).
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data);
// The next entry; FALSE at the end (ERROR_NO_MORE_FILES) or when the listing failed
// (ERROR_READ_FAULT).
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE search);

// No short names here: always 0 (ERROR_NOT_SUPPORTED), as for a path without a short form.
DWORD GetShortPathNameA(LPCSTR longPath, CHAR* shortPath, DWORD size);
