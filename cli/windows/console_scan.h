// One run of the console program over its operands: the dialog's walk and per-file check,
// the shared reporter and summary, and the exit status.
#pragma once

#include <cstdio>

#include "cli/scan_options.h"

int RunConsoleScan(const ScanOptions& options, FILE* out, FILE* err);
