// The lock under which the reporter writes whole lines. The Windows compiler run-time of this
// build (its win32 thread model) has no std::mutex; there it is a critical section.
#pragma once

#ifdef _WIN32
#include <windows.h>

class CLineLock {
 public:
  CLineLock() { InitializeCriticalSection(&m_section); }
  ~CLineLock() { DeleteCriticalSection(&m_section); }
  CLineLock(const CLineLock&) = delete;
  CLineLock& operator=(const CLineLock&) = delete;
  void lock() { EnterCriticalSection(&m_section); }
  void unlock() { LeaveCriticalSection(&m_section); }

 private:
  CRITICAL_SECTION m_section;
};
#else
#include <mutex>

using CLineLock = std::mutex;
#endif
