#include "cli/outcome_report.h"

#include "cli/program_name.h"
#include "cli/skip_reasons.h"

void ReportOutcome(const std::string& path, const FileOutcome& outcome, ScanTotals* totals,
                   CReporter* reporter) {
  if (outcome.kind == FileOutcome::kMetBefore) return;
  if (outcome.kind == FileOutcome::kNotRegular || outcome.kind == FileOutcome::kOwnOutput) {
    ++totals->skipped;
    reporter->Skipped(
        path, outcome.kind == FileOutcome::kOwnOutput ? kSkippedOwnOutput : kSkippedSpecial);
    return;
  }
  if (outcome.kind == FileOutcome::kInUse) {
    // Not examined. Windows holds so its paging files, registry hives and logs, no program;
    // a program held so is seldom infected, but it has not been checked: that is an error.
    ++totals->skipped;
    ++totals->inUse;
    if (NamesAProgram(path)) ++totals->inUsePrograms;
    reporter->Skipped(path, kSkippedInUse);
  }
  if (outcome.kind == FileOutcome::kUnreadable) {
    ++totals->unreadable;
    reporter->Unreadable(path, "file");
  } else if (outcome.kind != FileOutcome::kInUse) {
    ++totals->files;
    totals->fileBytes += outcome.bytes;
  }
  if (outcome.backupFailed) {
    ++totals->errors;
    reporter->Error(path, "the backup failed; the file was not repaired");
  }
  if (outcome.noNameForRepair) {
    ++totals->errors;
    reporter->Error(path,
                    "not repaired: without /proc/thread-self the repair cannot be given the "
                    "file examined by its descriptor (mount /proc)");
  }
  for (const FileFinding& finding : outcome.findings) {
    ++(finding.variant == VARIANT_B ? totals->foundB : totals->foundA);
    if (finding.status == FINDING_CLEANED) ++totals->cleaned;
    if (finding.status == FINDING_CLEAN_AT_STARTUP) ++totals->deferred;
    if (finding.status == FINDING_UNABLE_TO_CLEAN) ++totals->failed;
    reporter->Finding(path, finding.variant, finding.status, outcome.names);
  }
}
