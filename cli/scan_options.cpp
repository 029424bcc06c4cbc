#include "cli/scan_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <exception>
#include <thread>

namespace {

constexpr unsigned kMostJobs = 256;

// A rescue scan reads a disk that nothing has cached, where it waits for reads far more than
// it computes: more reads in flight than cores let the disk serve them in parallel. Measured
// on a cold cache with 15 cores, 64 jobs took 5-17 % less time than 15 or 16 and a third
// less than 8, and reached 0.84-1.0 times the speed of the parallel reference at its best;
// more than 64 gained nothing sure. On a warm cache they cost about a tenth more than 15.
constexpr unsigned kDefaultJobs = 64;

unsigned DefaultJobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > kDefaultJobs ? std::min(cores, kMostJobs) : kDefaultJobs;
}

const char kDescription[] =
    "Finds Win32.Quelder.A@mm and Win32.Quelder.B@mm in files and folders and repairs the "
    "infected files in place.\n"
    "Exit status: 0 nothing found, 1 something found and every infected file now clean "
    "(with --no-repair: found and reported), 2 an error, 130 interrupted.";

}  // namespace

ParseOutcome ParseScanOptions(int argc, const char* const* argv, ScanOptions* options,
                              std::string* message) {
  *options = ScanOptions();
  options->jobs = DefaultJobs();
  bool noRepair = false;
  try {
    CLI::App app(kDescription, "quelder-scan");
    app.set_version_flag("--version", "quelder-scan " QC_SCAN_VERSION);
    app.add_option("PATH", options->paths, "Files and folders to scan (folders recursively)")
        ->required()
        ->type_name("")
        ->check(CLI::ExistingPath.description(""));
    app.add_flag("--no-repair", noRepair, "Report only: open nothing for writing, change nothing");
    app.add_option("--backup", options->backupDir,
                   "Copy each infected file into DIR (keeping its path below the scanned "
                   "folder) before repairing it")
        ->type_name("DIR")
        ->check(CLI::ExistingDirectory.description(""));
    app.add_flag("--json", options->json, "One JSON object per line instead of text");
    app.add_flag("-q,--quiet", options->quiet, "No progress line on standard error");
    app.add_flag("-x,--one-file-system", options->oneFileSystem,
                 "Stay on the file system of each PATH");
    app.add_option("-j,--jobs", options->jobs,
                   "Files examined in parallel (default: " + std::to_string(options->jobs) + ")")
        ->type_name("N")
        ->check(CLI::Range(1u, kMostJobs).description(""));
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
  if (noRepair && !options->backupDir.empty()) {
    *message =
        "quelder-scan: --backup copies files before a repair; --no-repair repairs "
        "nothing\n";
    return PARSE_BAD_ARGUMENTS;
  }
  options->repair = !noRepair;
  return PARSE_RUN;
}
