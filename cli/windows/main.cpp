// quelder-scan.exe: finds and repairs Win32.Quelder.A@mm and Win32.Quelder.B@mm in the files
// and folders it is given, on the Windows system it runs on: the dialog's walk and per-file
// check, for scripts and for networks of machines.
#include <cstdio>
#include <string>

#include "cli/exit_status.h"
#include "cli/scan_options.h"
#include "cli/windows/console_scan.h"
#include "cli/windows/console_stop.h"

int main(int argc, char** argv) {
  CatchConsoleStops();
  ScanOptions options;
  std::string message;
  switch (ParseScanOptions(argc, argv, &options, &message)) {
    case PARSE_DONE:
      std::fputs(message.c_str(), stdout);
      return EXIT_NOTHING_FOUND;
    case PARSE_BAD_ARGUMENTS:
      std::fputs(message.c_str(), stderr);
      return EXIT_ERROR;
    case PARSE_RUN:
      break;
  }
  return RunConsoleScan(options, stdout, stderr);
}
