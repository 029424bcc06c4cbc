// One regular file through the engines, as the scanner's options ask: report every variant
// found, repair in place until no known variant is left, or back up and then repair.
#pragma once

#include <sys/stat.h>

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
};

// True when /proc/thread-self/fd names the calling thread's open files.
bool FdAliasAvailable();

// `opener`: the calling thread's, kept from file to file (null: one for this file).
FileOutcome ExamineFile(const WalkFile& file, const ExamineSettings& settings,
                        CFileOpener* opener = nullptr);
