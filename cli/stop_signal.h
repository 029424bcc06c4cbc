// Ctrl-C (and a polite kill) ask the scan to stop at the next file boundary; nothing is cut
// in the middle of a repair.
#pragma once

// Catches SIGINT and SIGTERM from now on; interrupted system calls are restarted, so a repair
// under way finishes its reads and writes.
void CatchStopSignals();

// The signal that asked for a stop, or 0.
int StopSignal();
