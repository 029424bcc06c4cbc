// The scanner's command line.
#pragma once

#include <string>
#include <vector>

struct ScanOptions {
  std::vector<std::string> paths;
  bool repair = true;     // false with --no-repair: nothing is opened for writing
  std::string backupDir;  // empty: no backups
  bool json = false;
  bool quiet = false;  // no progress line
  bool oneFileSystem = false;
  unsigned jobs = 1;
};

enum ParseOutcome {
  PARSE_RUN,            // options are good; scan
  PARSE_DONE,           // --help or --version was answered; exit 0
  PARSE_BAD_ARGUMENTS,  // the message says why; exit 2
};

// Parses the command line into *options. `message` receives the help or version text, or
// the reason the arguments were refused. Never throws.
ParseOutcome ParseScanOptions(int argc, const char* const* argv, ScanOptions* options,
                              std::string* message);
