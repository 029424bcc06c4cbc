// NT family: a locked file's cleaning at the next start, recorded so that it cannot be turned
// onto another file. The system's own delayed moves are carried out by path, with the system's
// rights, before anything else runs: a user who renames a folder on that path between the scan
// and the restart chooses which file is replaced. Here no move is recorded at all. The engines
// try the repair on a copy in the tool's own folder; what is recorded is the file itself, by its
// identity (volume serial number and file index) and where it was, and at the next start the
// tool's own step (startup_step.h) repairs that file in place, through a handle that must reach
// the very same file, or leaves everything as it is and says so.
#pragma once

#include <string>

#include "scan/replacement_record.h"

class CStartupRecord : public CReplacementRecord {
 public:
  // `stepProgram`: the program the next start runs with kStartupStepArgument (by default this
  // process's own).
  explicit CStartupRecord(std::string stepProgram = std::string());

  // A copy in the tool's own folder (trial_copy.h).
  std::unique_ptr<CRepairCopy> NewCopy(CEngineFile& file) override;
  // The file must be one the walk reached through its folder (nt_engine_file.h) and still be
  // the file the scan examined.
  bool Record(CEngineFile& file, CRepairCopy& copy) override;

 private:
  std::string m_stepProgram;
};
