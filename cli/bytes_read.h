// What the process has read so far, as the kernel counts it: every byte its read calls
// returned (file contents; folder listings are not reads). The scan reads a few kilobytes
// of most files, whatever their size, so this and the size of the files examined differ by
// orders of magnitude.
#pragma once

#include <cstdint>

// False when the count cannot be had (no /proc, or no I/O accounting in the kernel).
bool ProcessBytesRead(uint64_t* bytes);
