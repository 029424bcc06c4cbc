// Repairs one infected file until it carries no variant the engines know. One check in the
// per-file order repairs at most one variant when the file carries both (variant A's repair
// ends the check), so the file is checked again after every round that repaired something,
// until a round finds nothing or repairs nothing. The rounds are bounded, so a hostile file
// that is "repaired" again and again cannot keep the scan busy; what is still found after
// the last round is reported unable to clean.
#pragma once

#include "cli/file_outcome.h"
#include "scan/file_check.h"

// Checks that may repair; a file that carries both variants needs two, and one more finds it
// clean.
constexpr int kMostRepairRounds = 4;

// `repairing` detects and repairs; `detecting` only looks, as the check after the last
// round. Adds each repair as a finding of its own, then what was found and not repaired in
// the last check, and gives that check (a variant that found the file locked says so there).
FileCheck RepairInRounds(CEngineFile& file, const ScanEngines& repairing,
                         const ScanEngines& detecting, FileOutcome* outcome);
// The same on the file at a path, reached by that path at every open.
FileCheck RepairInRounds(const char* path, const ScanEngines& repairing,
                         const ScanEngines& detecting, FileOutcome* outcome);
