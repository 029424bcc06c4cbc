#include "cli/file_outcome.h"

namespace {

void AddFinding(FileOutcome* outcome, VirusVariant variant, ScanVerdict verdict, bool repairing) {
  switch (verdict) {
    case VERDICT_CLEANED:
      outcome->findings.push_back({variant, FINDING_CLEANED});
      return;
    case VERDICT_LOCKED:
    case VERDICT_CLEAN_FAILED:
      outcome->findings.push_back({variant, repairing ? FINDING_UNABLE_TO_CLEAN : FINDING_FOUND});
      return;
    default:
      return;
  }
}

}  // namespace

void TakeCheck(const FileCheck& check, bool repairing, FileOutcome* outcome) {
  if (check.verdictA == VERDICT_UNREADABLE ||
      (check.examinedB && check.verdictB == VERDICT_UNREADABLE)) {
    // An unreadable verdict from one engine does not keep the other engine's finding from being
    // added below.
    outcome->kind = FileOutcome::kUnreadable;
  }
  AddFinding(outcome, VARIANT_A, check.verdictA, repairing);
  if (check.examinedB) AddFinding(outcome, VARIANT_B, check.verdictB, repairing);
}

// Other verdicts are dropped because RepairInRounds checks the file again and takes its last check
// whole; adding them here could report one variant twice.
void TakeRepairs(const FileCheck& check, FileOutcome* outcome) {
  if (check.verdictA == VERDICT_CLEANED) outcome->findings.push_back({VARIANT_A, FINDING_CLEANED});
  if (check.examinedB && check.verdictB == VERDICT_CLEANED) {
    outcome->findings.push_back({VARIANT_B, FINDING_CLEANED});
  }
}

bool DetectedAny(const FileCheck& check) {
  return check.verdictA == VERDICT_CLEAN_FAILED ||
         (check.examinedB && check.verdictB == VERDICT_CLEAN_FAILED);
}
