// One regular file through the engines, as the scanner's options ask: report every variant
// found, repair in place until no known variant is left, or back up and then repair.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "cli/backup_copy.h"
#include "cli/backup_folder.h"
#include "cli/file_opener.h"
#include "cli/file_outcome.h"
#include "cli/file_start.h"
#include "cli/tree_walk.h"

// The scanner's own output files (standard output and error, when they are files), by
// their identity: never examined, however the walk reaches them.
using OwnOutputs = std::vector<std::pair<dev_t, ino_t>>;
OwnOutputs OwnOutputsOf(std::initializer_list<FILE*> streams);

struct ExamineSettings {
  bool repair = true;
  OwnOutputs outputs;
  const CBackupFolder* backup = nullptr;                  // null: no backups
  const BackupCalls* backupCalls = &SystemBackupCalls();  // tests watch them
  // Hand the engines /proc/thread-self/fd/N (see file_examiner.cpp); without it nothing is
  // repaired.
  bool useFdAlias = true;
  // Asked of a file not yet known to be met once: true the first time it is met.
  std::function<bool(const struct stat&)> firstMeeting;
  // For the tests: what a read of the ring gives instead of `result`, for a read of `wanted`
  // bytes at `offset` (a failure, a short read); null: what it gave.
  int (*ringReadFault)(int result, uint64_t offset, uint32_t wanted) = nullptr;
  // The same for an open of the ring (which returns the descriptor).
  int (*ringOpenFault)(int result) = nullptr;
};

// True when /proc/thread-self/fd names the calling thread's open files.
bool FdAliasAvailable();

// Opens a file the walk handed on as ExamineFile does, with kFileOpenFlags: an operand by its
// path, a file of a listing by its name below the folder it was listed in. `opener`: the
// calling thread's (null: one for this file).
int OpenWalkFile(const WalkFile& file, CFileOpener* opener);

// One system call at a time: opens the file, reads its start and examines it.
// `opener`: the calling thread's, kept from file to file (null: one for this file).
FileOutcome ExamineFile(const WalkFile& file, const ExamineSettings& settings,
                        CFileOpener* opener = nullptr);

// The open ExamineFile makes: by name below the folder the file was listed in (an operand
// by its path), no link followed, never blocking.
constexpr int kFileOpenFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The steps of ExamineFile after its open, for a caller that opens and reads files its own
// way (CBatchExaminer), so that both give the same outcomes.

// What fstat (`statOk`, `st`) tells of the open file settles it: unreadable, not a regular
// file, or met before. True when it did; else *outcome holds its size and names.
bool SettledByStat(const WalkFile& file, bool statOk, const struct stat& st,
                   const ExamineSettings& settings, FileOutcome* outcome);

// Whether a read of the file's start gave all it asked for (`result` as pread returns it). A
// read that failed or came back short says nothing sure about the file: it is unreadable,
// never taken for the bytes it has.
inline bool ReadWhole(ssize_t result, uint32_t wanted) {
  return result >= 0 && static_cast<size_t>(result) == wanted;
}

// pread, asked again when a signal came first.
ssize_t ReadAt(int fd, uint8_t* buffer, uint32_t length, uint64_t offset);

// Examines a regular file met for the first time, open as `fd`, once SettledByStat said
// no and `start` holds its start as read (HeaderBlockWanted's block too, when it wanted
// one). `outcome` comes from SettledByStat.
FileOutcome ExamineStartedFile(const WalkFile& file, int fd, const FileStart& start,
                               const ExamineSettings& settings, FileOutcome outcome);
