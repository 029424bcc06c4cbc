// A run-time stream over a descriptor whose writes are noted in the file operation log as
// they reach the file, for the tests that replay a repair's writes. Buffered as the stream
// fdopen would make (a buffer of the file system's block size), so that its writes reach the
// file in the same pieces.
#pragma once

#include <sys/stat.h>

#include <cstdio>

// Takes fd (open for reading and writing) and closes it with the stream; null on failure,
// when fd is still the caller's. `st` is the file's status.
FILE* OpenLoggedStream(int fd, const struct stat& st);

// The descriptor under a stream that OpenLoggedStream made, or -1 for any other stream.
int LoggedStreamDescriptor(FILE* stream);
