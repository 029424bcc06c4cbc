// Ctrl-C and Ctrl-Break in the console ask the scan to stop at the next file boundary;
// nothing is cut in the middle of a repair or a copy.
#pragma once

#include <atomic>

// Catches Ctrl-C and Ctrl-Break from now on.
void CatchConsoleStops();

// Raised once a stop was asked for; the walk tests it before every entry.
const std::atomic<int>& ConsoleStopFlag();
