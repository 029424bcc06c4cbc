// One run of the scanner over its operands: the walk feeds a pool of workers, each with its
// own engine objects; the outcome is the process's exit status.
#pragma once

#include <cstdio>

#include "cli/exit_status.h"
#include "cli/scan_options.h"

int RunScan(const ScanOptions& options, FILE* out, FILE* err);
