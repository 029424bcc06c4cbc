#include "cli/windows/console_examiner.h"

#include <memory>
#include <new>
#include <vector>

#include "cli/repair_rounds.h"
#include "cli/windows/backup_copy_win.h"
#include "engines/variant_a/variant_a_engine.h"
#include "engines/variant_b/variant_b_engine.h"
#include "scan/deferred_clean.h"
#include "scan/file_check.h"
#include "scan/file_look.h"
#include "scan/result_rows.h"

namespace {

// Detection only, through each engine's own reading open: a variant found gives
// VERDICT_CLEAN_FAILED ("infected, not repaired"), as on Linux.
ScanVerdict DetectFileA(CEngineFile& file) {
  bool found = false;
  if (!DetectFileAWith(g_variantAEngine, file, &found)) return VERDICT_UNREADABLE;
  return found ? VERDICT_CLEAN_FAILED : VERDICT_NOT_INFECTED;
}

ScanVerdict DetectFileB(CEngineFile& file) {
  std::unique_ptr<CVariantBEngine> engine(new (std::nothrow) CVariantBEngine(file));
  if (!engine) return VERDICT_UNREADABLE;
  const VariantBResult detected = engine->Detect();
  if (detected == ERR_OPEN_FAILED) return VERDICT_UNREADABLE;
  return detected == VARIANT_B_FOUND ? VERDICT_CLEAN_FAILED : VERDICT_NOT_INFECTED;
}

ScanVerdict RepairA(CEngineFile& file) { return CleanFileA(file); }
ScanVerdict RepairB(CEngineFile& file) { return CleanFileB(file); }

const ScanEngines kDetecting = {DetectFileA, DetectFileB};
// The dialog's drivers; the look has been taken already.
const ScanEngines kRepairing = {RepairA, RepairB};

ScanVerdict Found(bool found) { return found ? VERDICT_CLEAN_FAILED : VERDICT_NOT_INFECTED; }

// What detection alone finds: through the one look where it could open the file, else through
// the engines' own opens, which give their own verdicts (an engine that cannot read the file
// makes it unreadable). A file that is held so that it cannot be read beside its holder (by
// another process, or by this one: its own output) is not examined at all: the engines'
// opens would be refused too, or read what a writer is changing, and none could repair it.
// Its outcome then says so, and the check found nothing.
FileCheck Detect(CEngineFile& file, bool everyVariant, const ConsoleSettings& settings,
                 FileOutcome* outcome) {
  FileLook look;
  if (LookAtFile(file, everyVariant, &look)) {
    outcome->bytes = look.size;
    return {Found(look.foundA), look.examinedB, Found(look.foundB)};
  }
  if (HeldAgainstReading(file)) {
    outcome->kind = IsOneOf(file, settings.outputs) ? FileOutcome::kOwnOutput : FileOutcome::kInUse;
    return {VERDICT_NOT_INFECTED, true, VERDICT_NOT_INFECTED};
  }
  if (everyVariant) return {DetectFileA(file), true, DetectFileB(file)};
  return CheckFile(file, kDetecting);
}

// The rows the deferred cleaning adds, in the order it adds them.
class CRowsKept final : public CScanView {
 public:
  void BeginRun() override {}
  void ShowStatus(const char*) override {}
  void ShowFile(const char*) override {}
  void AddRow(const char*, const char* status) override { statuses.push_back(status); }
  void CountFinding() override {}
  int Findings() const override { return 0; }
  void EnableScanButtons(bool) override {}
  void ShowClosingMessage(const char*) override {}

  std::vector<std::string> statuses;
};

// A variant that found the file locked in the last check, as the dialog does it: one copy
// beside the file repaired of every such variant, and one replacement recorded. Its finding
// (the last one of that variant, "unable to clean" so far) says what came of it.
void CleanAtStartup(CEngineFile& file, const FileCheck& last, const ConsoleSettings& settings,
                    FileOutcome* outcome) {
  VirusVariant locked[2];
  int count = 0;
  if (last.verdictA == VERDICT_LOCKED) locked[count++] = VARIANT_A;
  if (last.examinedB && last.verdictB == VERDICT_LOCKED) locked[count++] = VARIANT_B;
  if (count == 0) return;
  CRowsKept rows;
  CDeferredCleaner(kRepairing, settings.record, rows).Schedule(file, locked, count);
  for (int i = 0; i < count; ++i) {
    // Each variant adds its outcome row, then its variant row.
    const size_t row = static_cast<size_t>(2 * i);
    const bool scheduled =
        row < rows.statuses.size() && rows.statuses[row] == kStatusCleanAtStartup;
    for (auto it = outcome->findings.rbegin(); it != outcome->findings.rend(); ++it) {
      if (it->variant != locked[i]) continue;
      if (scheduled) it->status = FINDING_CLEAN_AT_STARTUP;
      break;
    }
  }
}

}  // namespace

FileOutcome ExamineConsoleFile(CEngineFile& file, const std::string& relative,
                               const ConsoleSettings& settings) {
  FileOutcome outcome;
  // Look first, without changing anything: most files are clean, and one open tells so.
  // Reporting only, both variants are looked for in every file; before a repair the per-file
  // order is enough to tell whether there is anything to repair.
  const FileCheck found = Detect(file, !settings.repair, settings, &outcome);
  if (outcome.kind != FileOutcome::kExamined) return outcome;
  if (!settings.repair || !DetectedAny(found)) {
    TakeCheck(found, false, &outcome);
    return outcome;
  }
  // Only a file with a backup (when backups are asked for) is repaired. The backup holds the
  // file as it was found, before any round of repair.
  if (!settings.backupDir.empty() && !BackupCopyTo(file, settings.backupDir, relative)) {
    outcome.backupFailed = true;
    TakeCheck(found, true, &outcome);  // every finding "unable to clean"
    return outcome;
  }
  const FileCheck last = RepairInRounds(file, kRepairing, kDetecting, &outcome);
  CleanAtStartup(file, last, settings, &outcome);
  return outcome;
}
