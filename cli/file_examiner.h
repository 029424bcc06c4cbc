// One regular file through the engines, as the scanner's options ask: report only, repair in
// place, or back up and then repair.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <string>

#include "cli/reporter.h"
#include "cli/tree_walk.h"

struct ExamineSettings {
  bool repair = true;
  std::string backupDir;   // empty: no backups
  bool useFdAlias = true;  // hand the engines /proc/thread-self/fd/N (see file_examiner.cpp)
  // Asked of a file not yet known to be met once: true the first time it is met.
  std::function<bool(const struct stat&)> firstMeeting;
};

struct FileFinding {
  VirusVariant variant;
  FindingStatus status;
};

struct FileOutcome {
  enum Kind {
    kExamined,
    kUnreadable,
    kNotRegular,  // turned into something else since the walk saw it
    kMetBefore,   // reached another way before (a hard link, say): examined there
  } kind = kExamined;
  uint64_t bytes = 0;
  FileFinding findings[2] = {};
  int findingCount = 0;
  bool backupFailed = false;  // so the findings were left as they are
};

// True when /proc/thread-self/fd names the calling thread's open files.
bool FdAliasAvailable();

FileOutcome ExamineFile(const WalkFile& file, const ExamineSettings& settings);
