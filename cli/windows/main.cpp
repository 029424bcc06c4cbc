// quelder-scan.exe: finds and repairs Win32.Quelder.A@mm and Win32.Quelder.B@mm in the files
// and folders it is given, on the Windows system it runs on: the dialog's walk and per-file
// check, for scripts and for networks of machines.
#include <windows.h>

#include <cstdio>

#include "cli/scan_options.h"
#include "cli/windows/console_scan.h"
#include "cli/windows/console_stop.h"
#include "scan/startup_step.h"

int main(int argc, char** argv) {
  // Started by the next start of the computer to clean the files that were in use.
  if (IsStartupStepCommandLine(GetCommandLineA())) return RunStartupStep();
  CatchConsoleStops();
  ScanOptions options;
  int status = 0;
  if (!ParseOrAnswer(argc, argv, &options, &status)) return status;
  return RunConsoleScan(options, stdout, stderr);
}
