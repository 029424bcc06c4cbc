// One run of the console program, quelder-scan.exe, over the tree: started as a process with
// its output in a pipe, timed by its own summary (the scan, from the first operand to the
// last file, which is what the header walk is compared with) and as a whole process.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/scan_run/repetitions.h"
#include "tests/support/run_program.h"

struct ConsoleProgramTimes {
  bool ok = false;
  double scan = 0;     // "elapsed_seconds" of its JSON summary
  double process = 0;  // from the start of the process to its end
};

// A number field of the one-line JSON summary, or -1.
inline double SummaryField(const std::string& output, const char* name) {
  const std::string key = std::string("\"") + name + "\":";
  const size_t at = output.rfind(key);
  return at == std::string::npos ? -1 : std::atof(output.c_str() + at + key.size());
}

// Not ok when the program failed or did not examine `files` files.
inline ConsoleProgramTimes TimeConsoleProgram(const std::string& scanner, const std::string& target,
                                              int files) {
  ConsoleProgramTimes times;
  std::string output;
  unsigned long status = 99;
  const LARGE_INTEGER start = Now();
  const bool ended =
      testfs::RunAndCapture(scanner, &output, &status, 600000, "--json --quiet \"" + target + "\"");
  times.process = SecondsBetween(start, Now());
  const double examined = SummaryField(output, "files");
  if (!ended || status != 0 || static_cast<int>(examined) != files) {
    std::fprintf(stderr, "quelder-scan.exe ended with %lu, examined %.0f files of %d\n", status,
                 examined, files);
    return times;
  }
  times.scan = SummaryField(output, "elapsed_seconds");
  times.ok = times.scan > 0;
  return times;
}
