// Repairs one infected file until it carries no variant the engines know: the file is checked
// again after every round that repaired something, until a round finds nothing or repairs
// nothing, at most kMostRepairRounds rounds (scan/file_check.h); what is still found after
// the last round is reported unable to clean.
#pragma once

#include "cli/file_outcome.h"
#include "scan/file_check.h"

// `repairing` detects and repairs; `detecting` only looks, as the check after the last
// round. Adds each repair as a finding of its own, then what was found and not repaired in
// the last check, and gives that check (a variant that found the file locked says so there).
FileCheck RepairInRounds(CEngineFile& file, const ScanEngines& repairing,
                         const ScanEngines& detecting, FileOutcome* outcome);
// The same on the file at a path, reached by that path at every open.
FileCheck RepairInRounds(const char* path, const ScanEngines& repairing,
                         const ScanEngines& detecting, FileOutcome* outcome);
