// One file through the engines as the console program's options ask, with the dialog's
// per-file check: report every variant found, or repair in rounds until no known variant is
// left, a file in use being repaired on a copy that replaces it at the next start.
#pragma once

#include <string>
#include <vector>

#include "cli/file_outcome.h"
#include "cli/windows/held_file.h"
#include "platform/engine_file.h"
#include "scan/replacement_record.h"

struct ConsoleSettings {
  bool repair = true;
  std::string backupDir;                 // empty: no backups
  CReplacementRecord* record = nullptr;  // null: no replacement can be recorded
  std::vector<HeldIdentity> outputs;     // the scanner's own output files: never examined
};

// Every open of the file goes through `file`; `relative`: the file's path below its operand,
// for its backup.
FileOutcome ExamineConsoleFile(CEngineFile& file, const std::string& relative,
                               const ConsoleSettings& settings);
