// GoogleTest starts its own threads behind a Notification that it builds on std::mutex and
// std::condition_variable, which the win32 thread model's C++ library does not have. The
// Windows build gives GoogleTest this one instead, a manual-reset event, and says so with
// GTEST_HAS_NOTIFICATION_ (its documented hook for a Notification of one's own).
#pragma once

#include <windows.h>

namespace testing {
namespace internal {

class Notification {
 public:
  Notification() : m_hEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~Notification() { CloseHandle(m_hEvent); }
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { SetEvent(m_hEvent); }
  void WaitForNotification() { WaitForSingleObject(m_hEvent, INFINITE); }

 private:
  HANDLE m_hEvent;
};

}  // namespace internal
}  // namespace testing
