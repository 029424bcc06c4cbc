#include "cli/repair_rounds.h"

FileCheck RepairInRounds(const char* path, const ScanEngines& repairing,
                         const ScanEngines& detecting, FileOutcome* outcome) {
  CPathEngineFile file(path);
  return RepairInRounds(file, repairing, detecting, outcome);
}

FileCheck RepairInRounds(CEngineFile& file, const ScanEngines& repairing,
                         const ScanEngines& detecting, FileOutcome* outcome) {
  for (int round = 0; round < kMostRepairRounds; ++round) {
    const FileCheck check = CheckFile(file, repairing);
    if (!RepairedAny(check)) {
      // Nothing found, or nothing more that could be repaired: this check is the last word.
      TakeCheck(check, true, outcome);
      return check;
    }
    // What this round found and did not repair (a variant A file locked for writing, say)
    // is checked again in the next round; the repairs are done and reported.
    TakeRepairs(check, outcome);
  }
  // Still repairing after the last round: whatever is found now stays in the file.
  const FileCheck last = CheckFile(file, detecting);
  TakeCheck(last, true, outcome);
  return last;
}
