// The scanner's command line.
#pragma once

#include <string>
#include <vector>

struct ScanOptions {
  std::vector<std::string> paths;
  bool repair = true;                 // false with --no-repair: nothing is opened for writing
  std::string backupDir;              // empty: no backups
  std::vector<std::string> excludes;  // left out of the walk, each with all below it
  bool json = false;
  bool quiet = false;    // no progress line
  bool verbose = false;  // Linux: says on standard error how files are read
  bool oneFileSystem = false;
  unsigned jobs = 1;
  // Windows only.
  bool allDrives = false;     // every fixed local drive is an operand
  bool restartShell = false;  // the shell is ended and started again before the scan
};

enum ParseOutcome {
  PARSE_RUN,            // options are good; scan
  PARSE_DONE,           // --help or --version was answered; exit 0
  PARSE_BAD_ARGUMENTS,  // the message says why; exit 2
};

// Parses the command line into *options: the same options on every platform, where they
// mean something there; Windows adds --all-drives and --restart-shell. `message` receives the help
// or version text, or the reason the arguments were refused. Never throws.
ParseOutcome ParseScanOptions(int argc, const char* const* argv, ScanOptions* options,
                              std::string* message);

// ParseScanOptions, and the answer of a line that asks for no scan: the help or the version
// on standard output (exit status 0), the reason of a refusal on standard error (2). True
// when the scan is to run; otherwise *status is the process's exit status.
bool ParseOrAnswer(int argc, const char* const* argv, ScanOptions* options, int* status);
