// One run of the scanner over its operands: the walk feeds a pool of workers, each with its
// own engine objects; the outcome is the process's exit status.
#pragma once

#include <cstdio>

#include "cli/scan_options.h"

enum ScanExitStatus {
  EXIT_NOTHING_FOUND = 0,
  EXIT_FOUND = 1,  // and every finding cleaned, or reported with --no-repair
  EXIT_ERROR = 2,  // a file or folder could not be read or cleaned, or bad arguments
  // An interrupted run exits with 128 and the signal's number (130 for Ctrl-C).
};

int RunScan(const ScanOptions& options, FILE* out, FILE* err);
