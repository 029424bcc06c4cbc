// The copy of an infected file that --backup keeps before the repair.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

// The system calls a backup makes, so that a test can put others in their place.
struct BackupCalls {
  int (*makeFolder)(const char* path, mode_t mode);           // mkdir
  int (*open)(const char* path, int flags, mode_t mode);      // open
  ssize_t (*write)(int fd, const void* data, size_t length);  // write
  int (*sync)(int fd);                                        // fsync, of a file or a folder
  int (*close)(int fd);                                       // close
  int (*remove)(const char* path);                            // unlink
};

// The calls themselves, each noted in the file operation log (platform/native/noted_calls.h).
const BackupCalls& SystemBackupCalls();

// Copies the open file `source` to backupDir/relative, making the folders on the way. An
// existing file there is never overwritten (the copy fails instead), and a copy that fails
// part way leaves nothing behind. The copy, its name and the names of the folders on its way
// are on the disk (synced, with every folder from the copy's up to backupDir) before this
// returns true, and it keeps the file's permission bits and modification time.
bool BackupCopy(int source, const std::string& backupDir, const std::string& relative,
                const BackupCalls& calls = SystemBackupCalls());
