// quelder-scan: finds and repairs Win32.Quelder.A@mm and Win32.Quelder.B@mm in the files and
// folders it is given, for cleaning a Windows volume from outside (a rescue system, a file
// server).
#include <cstdio>

#include "cli/scan_options.h"
#include "cli/scanner.h"
#include "cli/stop_signal.h"

int main(int argc, char** argv) {
  CatchStopSignals();
  ScanOptions options;
  int status = 0;
  if (!ParseOrAnswer(argc, argv, &options, &status)) return status;
  return RunScan(options, stdout, stderr);
}
