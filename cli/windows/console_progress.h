// The progress line of the console program on standard error when that is a console: shown
// at the first file, then at most four times a second, from the scan's own thread between
// files (the program examines one file at a time).
#pragma once

#include <windows.h>

#include <string>

#include "cli/reporter.h"
#include "cli/scan_totals.h"

class CConsoleProgress {
 public:
  CConsoleProgress(CReporter* reporter, const ScanTotals* totals);
  ~CConsoleProgress();  // removes the line
  CConsoleProgress(const CConsoleProgress&) = delete;
  CConsoleProgress& operator=(const CConsoleProgress&) = delete;

  // The file about to be examined.
  void AtFile(const std::string& path);

 private:
  CReporter* m_reporter;
  const ScanTotals* m_totals;
  DWORD m_start;
  DWORD m_lastShown = 0;
  bool m_shown = false;
};
