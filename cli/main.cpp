// quelder-scan: finds and repairs Win32.Quelder.A@mm and Win32.Quelder.B@mm in the files and
// folders it is given, for cleaning a Windows volume from outside (a rescue system, a file
// server).
#include <cstdio>
#include <string>

#include "cli/scan_options.h"
#include "cli/scanner.h"
#include "cli/stop_signal.h"

int main(int argc, char** argv) {
  CatchStopSignals();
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
  return RunScan(options, stdout, stderr);
}
