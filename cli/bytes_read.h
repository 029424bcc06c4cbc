// What the process has read so far, as the system counts it: every byte its read calls
// returned (file contents; folder listings are not reads). The scan reads a few kilobytes
// of most files, whatever their size, so this and the size of the files examined differ by
// orders of magnitude. Linux: /proc/self/io; Windows: the process's I/O counters.
#pragma once

#include <cstdint>

// False when the count cannot be had (Linux without /proc or without I/O accounting in the
// kernel; Windows 95/98/Me and NT 4.0, which count nothing of what a process reads).
bool ProcessBytesRead(uint64_t* bytes);
