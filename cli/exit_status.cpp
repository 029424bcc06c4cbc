#include "cli/exit_status.h"

int ExitStatusOf(const ScanTotals& totals, int stopSignal) {
  if (stopSignal != 0) return EXIT_SIGNAL_BASE + stopSignal;
  if (totals.unreadable.load() > 0 || totals.failed.load() > 0 || totals.errors.load() > 0 ||
      totals.inUsePrograms.load() > 0) {
    return EXIT_ERROR;
  }
  if (totals.deferred.load() > 0) return EXIT_RESTART_NEEDED;
  return totals.Findings() > 0 ? EXIT_FOUND : EXIT_NOTHING_FOUND;
}
