#include "cli/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "cli/bytes_read.h"
#include "cli/human_size.h"
#include "cli/progress_text.h"

namespace {

constexpr std::chrono::milliseconds kInterval(250);

size_t TerminalWidth() {
  struct winsize size = {};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

}  // namespace

CProgressLine::CProgressLine(CReporter* reporter, const ScanTotals* totals)
    : m_reporter(reporter), m_totals(totals), m_start(std::chrono::steady_clock::now()) {
  m_readKnown = ProcessBytesRead(&m_readBefore);
  // A line that cannot have its thread (a limit on processes) is left out; the scan goes on.
  try {
    m_thread = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
  }
}

CProgressLine::~CProgressLine() {
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_done = true;
  }
  m_wake.notify_all();
  if (!m_thread.joinable()) return;
  m_thread.join();
  m_reporter->ShowProgress("");
}

void CProgressLine::SetFolder(const std::string& folder) {
  std::lock_guard<std::mutex> hold(m_lock);
  m_folder = folder;
}

void CProgressLine::Run() {
  // Shown at once, then a few times a second: a scan that ends quickly still showed that
  // it ran.
  std::unique_lock<std::mutex> hold(m_lock);
  do {
    // Text takes m_lock itself, and one thread cannot lock a std::mutex twice.
    hold.unlock();
    m_reporter->ShowProgress(Text());
    hold.lock();
  } while (!m_wake.wait_for(hold, kInterval, [this] { return m_done; }));
}

std::string CProgressLine::Text() {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
  uint64_t read = 0;
  const bool readKnown = m_readKnown && ProcessBytesRead(&read) && read >= m_readBefore;
  const std::string readText =
      readKnown ? HumanSize(read - m_readBefore + m_totals->bytesReadBatched.load()) : "?";
  std::string folder;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    folder = m_folder;
  }
  return ProgressText(*m_totals, seconds, readText.c_str(), folder, TerminalWidth());
}
