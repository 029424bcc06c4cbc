// The one place where what examining a file came to is counted into the run's totals and
// handed to the reporter, line by line: the summary and the exit status come from these
// counts on every platform.
#pragma once

#include <string>

#include "cli/file_outcome.h"
#include "cli/reporter.h"
#include "cli/scan_totals.h"

void ReportOutcome(const std::string& path, const FileOutcome& outcome, ScanTotals* totals,
                   CReporter* reporter);
