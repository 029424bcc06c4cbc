// The scanner's exit status, the same on every platform: what a script or a fleet's
// collector acts on.
#pragma once

#include "cli/scan_totals.h"

enum ScanExitStatus {
  EXIT_NOTHING_FOUND = 0,
  EXIT_FOUND = 1,  // and every finding cleaned, or reported with --no-repair
  // A file or folder could not be read or cleaned, a program in use was not checked, an
  // error (an operand not there, a backup folder not made), or bad arguments.
  EXIT_ERROR = 2,
  // Found, nothing failed, and a file in use is cleaned at the next start (Windows only).
  EXIT_RESTART_NEEDED = 3,
  // An interrupted run exits with 128 and the signal's number (130 for Ctrl-C, and on Windows
  // for Ctrl-Break too).
  EXIT_SIGNAL_BASE = 128,
};

// `stopSignal`: the signal that stopped the run, or 0. An error wins over a restart needed,
// and that over a plain finding.
int ExitStatusOf(const ScanTotals& totals, int stopSignal);
