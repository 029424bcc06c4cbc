// The system calls through which the native layer and the Linux scanner's backups change what
// is on the disk, each a thin wrapper that notes in the file operation log what the call did,
// and only once it was made and succeeded. So the log holds what the program asked of the
// system, never what it meant to ask: a flush that is not made is not in it, and the tests that
// rebuild every state a crash can leave judge the real calls. Without a log installed each is
// its system call and a pointer test.
#pragma once

#include <sys/types.h>

#include <cstddef>

// open(2). With O_CREAT, notes the file made (or, with O_TRUNC, emptied).
int NotedOpen(const char* path, int flags, mode_t mode);
// ftruncate(2) to 0: notes the file emptied.
int NotedEmpty(int fd);
// write(2) at the descriptor's position, and pwrite(2): notes what reached the file.
ssize_t NotedWrite(int fd, const void* data, size_t length);
ssize_t NotedPwrite(int fd, const void* data, size_t length, off_t offset);
// fdatasync(2), retried when interrupted, and fsync(2) of a file or of a folder. The log may
// refuse one (a test sees what the caller does then): it is not made, and fails with EIO.
int NotedFdatasync(int fd);
int NotedFsync(int fd);
// unlink(2).
int NotedUnlink(const char* path);
// openat(2), mkdirat(2) and unlinkat(2) of a name below an open folder, as the above.
int NotedOpenat(int folder, const char* name, int flags, mode_t mode);
int NotedMkdirat(int folder, const char* name, mode_t mode);
int NotedUnlinkat(int folder, const char* name);
