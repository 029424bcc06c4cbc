// What examining one file came to: how it ended, and the findings to report for it, in the
// order they were made.
#pragma once

#include <cstdint>
#include <vector>

#include "cli/reporter.h"
#include "scan/file_check.h"

struct FileFinding {
  VirusVariant variant;
  FindingStatus status;
  bool operator==(const FileFinding& other) const {
    return variant == other.variant && status == other.status;
  }
};

struct FileOutcome {
  enum Kind {
    kExamined,
    kUnreadable,
    kNotRegular,  // turned into something else since the walk saw it
    kMetBefore,   // reached another way before (a hard link, say): examined there
    kInUse,       // another process holds it so that it cannot be read beside it (Windows)
    kOwnOutput,   // the scanner's own standard output or error: never examined
  } kind = kExamined;
  uint64_t bytes = 0;  // the file's size
  // Its names (hard links): a repair changes the file under every one of them, also those
  // outside the scanned tree.
  uint64_t names = 1;
  std::vector<FileFinding> findings;
  bool backupFailed = false;  // so the findings were left as they are
  // No name gave the repair exactly the file examined (Linux without /proc/thread-self),
  // so the findings were left as they are.
  bool noNameForRepair = false;
};

// Adds every variant the check found: cleaned, unable to clean (when `repairing`) or found
// (reported only). An engine that could not read the file makes it unreadable.
void TakeCheck(const FileCheck& check, bool repairing, FileOutcome* outcome);

// Adds only the variants the check repaired.
void TakeRepairs(const FileCheck& check, FileOutcome* outcome);

// Whether the check found anything, by detection alone (VERDICT_CLEAN_FAILED: "infected,
// not repaired").
bool DetectedAny(const FileCheck& check);
