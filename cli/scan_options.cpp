#include "cli/scan_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <exception>

#include "cli/exit_status.h"

#ifndef _WIN32
#include <thread>
#endif

namespace {

#ifdef _WIN32
constexpr char kExcludeMatch[] = "matched as a full path, without regard to case, / and \\ alike";
#else
constexpr char kExcludeMatch[] = "matched as a full path";
#endif

#ifdef _WIN32
// The Windows scanner examines one file at a time: the walk, the engines and the cleaning at
// the next start are the dialog's, which are made for one thread.
unsigned DefaultJobs() { return 1; }

const CLI::Validator kOneJob(
    [](std::string& jobs) {
      return jobs == "1"
                 ? std::string()
                 : "the Windows scanner examines one file at a time; only 1 is taken, not " + jobs;
    },
    "");
#else
constexpr unsigned kMostJobs = 256;

// A rescue scan reads a disk that nothing has cached, where it waits for reads far more than
// it computes: more reads in flight than cores let the disk serve them in parallel. Measured
// on a cold cache with 15 cores, each job reading in batches through io_uring, 64 jobs took
// a quarter less time than 16 and a third less than 8, and reached 1.55 times the speed of
// the parallel reference at its best; 128 and 256 were slower (the disk's queue only grows).
constexpr unsigned kDefaultJobs = 64;

unsigned DefaultJobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > kDefaultJobs ? std::min(cores, kMostJobs) : kDefaultJobs;
}
#endif

// An empty DIR or PATH (an unset variable in a script) would mean no backup at all, or the
// whole working folder left out: refused instead.
const CLI::Validator kNotEmpty(
    [](std::string& value) { return value.empty() ? std::string("may not be empty") : ""; }, "");

const char kDescription[] =
    "Finds Win32.Quelder.A@mm and Win32.Quelder.B@mm in files and folders and repairs the "
    "infected files in place.\n"
    "Lines: PATH: VARIANT cleaned | unable to clean | found (--no-repair) | will be cleaned "
    "at startup (Windows); PATH: unable to read file | folder; PATH: skipped (REASON), "
    "REASON one of symbolic link, not a regular file, other file system, link (Windows), "
    "backup folder, excluded, output file (this scan's own output), in use (Windows: "
    "another process holds the file so that it cannot be read); errors about a file or an "
    "operand on standard error (and with --json as \"error\" objects); the summary last.\n"
    "Exit status: 0 nothing found, 1 something found and every infected file now clean "
    "(with --no-repair: found and reported), 3 found, nothing failed, and a file in use "
    "will be cleaned at the next start (Windows: restart the computer), 2 an error (a file "
    "unreadable or not cleaned, a program (.exe, .dll, .scr, .com, .cpl, .ocx) in use and "
    "so not checked, an operand not there, a backup not made, bad arguments), 130 "
    "interrupted. 2 wins over 3, 3 over 1.";

}  // namespace

ParseOutcome ParseScanOptions(int argc, const char* const* argv, ScanOptions* options,
                              std::string* message) {
  *options = ScanOptions();
  options->jobs = DefaultJobs();
  bool noRepair = false;
  try {
    CLI::App app(kDescription, "quelder-scan");
    // "/x" is a path on Linux and an option nowhere: one command line on every platform.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", "quelder-scan " QC_SCAN_VERSION);
    CLI::Option* paths =
        app.add_option("PATH", options->paths, "Files and folders to scan (folders recursively)")
            ->type_name("");
    // A PATH that is not there is the scan's to report (an error, exit status 2) while it
    // scans the others, and the run ends with its summary as every run does: a fleet's
    // collector reads that. On Windows PATH may be left out with --all-drives; a line with
    // neither is refused after the parse.
#ifdef _WIN32
    static_cast<void>(paths);
#else
    paths->required();
#endif
    app.add_flag("--no-repair", noRepair, "Report only: open nothing for writing, change nothing");
    app.add_option("--backup", options->backupDir,
                   "Copy each infected file into DIR (keeping its path below the scanned "
                   "folder; made when missing; a name taken gets .1, .2, ...) before "
                   "repairing it. DIR is never scanned")
        ->type_name("DIR")
        ->check(kNotEmpty);
    app.add_option("--exclude", options->excludes,
                   std::string("Leave out this file or folder and everything below it "
                               "(repeatable; ") +
                       kExcludeMatch + ")")
        ->type_name("PATH")
        ->check(kNotEmpty)
        ->allow_extra_args(false);
    app.add_flag("--json", options->json, "One JSON object per line instead of text");
    app.add_flag("-q,--quiet", options->quiet, "No progress line on standard error");
#ifdef _WIN32
    app.add_flag("-x,--one-file-system", options->oneFileSystem,
                 "Stay on the file system of each PATH (the walk never enters a link or a "
                 "mounted folder, so it always does)");
    app.add_option("-j,--jobs", options->jobs,
                   "Files examined in parallel: only 1 here, one file at a time")
        ->type_name("N")
        ->check(kOneJob);
    app.add_flag("--all-drives", options->allDrives,
                 "Scan every fixed local drive (but --exclude PATHs and the --backup "
                 "folder); PATH may then be left out");
    app.add_flag("--restart-shell", options->restartShell,
                 "End the Windows shell and start it again before the scan, as the dialog "
                 "does (by default the shell is left alone)");
#else
    app.add_flag("-x,--one-file-system", options->oneFileSystem,
                 "Stay on the file system of each PATH");
    app.add_option("-j,--jobs", options->jobs,
                   "Files examined in parallel (default: " + std::to_string(options->jobs) + ")")
        ->type_name("N")
        ->check(CLI::Range(1u, kMostJobs).description(""));
    app.add_flag("-v,--verbose", options->verbose,
                 "Say on standard error how files are read (in batches through io_uring, or "
                 "one call at a time where the kernel refuses it)");
#endif
    app.get_formatter()->column_width(28);
    try {
      app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
      *message = app.help();
      return PARSE_DONE;
    } catch (const CLI::CallForVersion&) {
      *message = app.version() + "\n";
      return PARSE_DONE;
    } catch (const CLI::ParseError& e) {
      *message =
          std::string("quelder-scan: ") + e.what() + "\nRun with --help for more information.\n";
      return PARSE_BAD_ARGUMENTS;
    }
  } catch (const std::exception& e) {
    *message = std::string("quelder-scan: ") + e.what() + "\n";
    return PARSE_BAD_ARGUMENTS;
  }
  if (options->paths.empty() && !options->allDrives) {
    *message =
        "quelder-scan: no PATH given (--all-drives scans every fixed drive)\nRun with --help "
        "for more information.\n";
    return PARSE_BAD_ARGUMENTS;
  }
  if (noRepair && !options->backupDir.empty()) {
    *message =
        "quelder-scan: --backup copies files before a repair; --no-repair repairs "
        "nothing\n";
    return PARSE_BAD_ARGUMENTS;
  }
  options->repair = !noRepair;
  return PARSE_RUN;
}

bool ParseOrAnswer(int argc, const char* const* argv, ScanOptions* options, int* status) {
  std::string message;
  switch (ParseScanOptions(argc, argv, options, &message)) {
    case PARSE_DONE:
      std::fputs(message.c_str(), stdout);
      *status = EXIT_NOTHING_FOUND;
      return false;
    case PARSE_BAD_ARGUMENTS:
      std::fputs(message.c_str(), stderr);
      *status = EXIT_ERROR;
      return false;
    case PARSE_RUN:
      break;
  }
  return true;
}
