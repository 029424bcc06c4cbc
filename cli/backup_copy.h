// The copy of an infected file that --backup keeps before the repair.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "cli/backup_names.h"

// The system calls a backup makes, each below a folder's descriptor, never by a path, so
// that a test can watch them and refuse one.
struct BackupCalls {
  int (*makeFolder)(int folder, const char* name, mode_t mode);       // mkdirat
  int (*open)(int folder, const char* name, int flags, mode_t mode);  // openat
  ssize_t (*write)(int fd, const void* data, size_t length);          // write
  int (*sync)(int fd);                          // fsync, of a file or a folder
  int (*close)(int fd);                         // close
  int (*remove)(int folder, const char* name);  // unlinkat
};

// The calls themselves, each noted in the file operation log (platform/native/noted_calls.h).
const BackupCalls& SystemBackupCalls();

// Copies the open file `source` to `relative` below the open folder `backupFolder` (see
// CBackupFolder), making the folders on the way; a folder on the way that is a link (or
// anything but a folder) is not followed, and the copy fails. An existing file there is
// never overwritten: a name taken gives the copy the first free one of "NAME.1", "NAME.2",
// ... (up to kMostTakenBackupNames), and a copy that fails part way leaves nothing behind.
// The copy, its name and the names of the folders on its way are on the disk (synced, with
// every folder from the copy's up to the backup folder) before this returns true, and it
// keeps the file's permission bits and modification time.
bool BackupCopy(int source, int backupFolder, const std::string& relative,
                const BackupCalls& calls = SystemBackupCalls());
