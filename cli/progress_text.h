// The text of the one-line progress display: files and their size, what was read of them
// (where the system tells), files/s, findings so far and the folder being walked, cut to one
// line of the terminal's width.
#pragma once

#include <cstddef>
#include <string>

#include "cli/scan_totals.h"

// `read`: what was read so far in words, or null where the system does not tell; `width`:
// the terminal's columns.
std::string ProgressText(const ScanTotals& totals, double seconds, const char* read,
                         std::string folder, size_t width);
