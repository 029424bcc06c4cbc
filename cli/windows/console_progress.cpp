/*
 * Redraws one progress line as the scan moves between files, reading totals live through a
 * pointer, so reporter and totals must outlive the object.
 */
#include "cli/windows/console_progress.h"

#include "cli/progress_text.h"
#include "cli/windows/console_text.h"

namespace {

constexpr DWORD kIntervalMs = 250;

size_t ConsoleWidth() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) && info.dwSize.X > 0)
    return static_cast<size_t>(info.dwSize.X);
  return 80;
}

std::string FolderOf(const std::string& path) {
  // "C:\a.txt" gives "C:", without the separator.
  const size_t last = path.find_last_of('\\');
  return last == std::string::npos ? path : path.substr(0, last);
}

}  // namespace

CConsoleProgress::CConsoleProgress(CReporter* reporter, const ScanTotals* totals)
    : m_reporter(reporter), m_totals(totals), m_start(GetTickCount()) {}

CConsoleProgress::~CConsoleProgress() { m_reporter->ShowProgress(""); }

void CConsoleProgress::AtFile(const std::string& path) {
  const DWORD now = GetTickCount();
  // Unsigned subtraction stays right when the tick count wraps to zero; after a draw at 1000, a
  // call at 1249 is dropped and one at 1250 draws.
  if (m_shown && now - m_lastShown < kIntervalMs) return;
  m_shown = true;
  m_lastShown = now;
  const double seconds = static_cast<double>(now - m_start) / 1000.0;
  // Nothing counts what the process reads on the oldest systems: that part is left out.
  m_reporter->ShowProgress(
      ProgressText(*m_totals, seconds, nullptr, FolderOf(path), ConsoleWidth()));
}
