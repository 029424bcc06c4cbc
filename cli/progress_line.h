// The one-line progress display on a terminal: files and their size, what was read of
// them, files/s, findings so far and the folder being walked; at once, then a few times a
// second until the object goes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "cli/reporter.h"
#include "cli/scan_totals.h"

class CProgressLine {
 public:
  CProgressLine(CReporter* reporter, const ScanTotals* totals);
  ~CProgressLine();  // removes the line
  CProgressLine(const CProgressLine&) = delete;
  CProgressLine& operator=(const CProgressLine&) = delete;

  void SetFolder(const std::string& folder);

 private:
  void Run();
  std::string Text();

  CReporter* m_reporter;
  const ScanTotals* m_totals;
  const std::chrono::steady_clock::time_point m_start;
  uint64_t m_readBefore = 0;
  bool m_readKnown = false;
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_done = false;
  std::string m_folder;
  std::thread m_thread;
};
