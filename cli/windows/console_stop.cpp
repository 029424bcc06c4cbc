#include "cli/windows/console_stop.h"

#include <windows.h>

namespace {

std::atomic<int> g_stop{0};

// Runs on a thread of the system's; the scan's thread sees the flag between files.
BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  g_stop.store(1);
  return TRUE;
}

}  // namespace

void CatchConsoleStops() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

const std::atomic<int>& ConsoleStopFlag() { return g_stop; }
