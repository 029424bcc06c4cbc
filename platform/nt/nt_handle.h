// A handle that this code opened and closes when it goes.
#pragma once

#include <windows.h>

class CNtHandle {
 public:
  CNtHandle() = default;
  explicit CNtHandle(HANDLE handle) : m_handle(handle) {}
  ~CNtHandle() { Reset(); }
  CNtHandle(const CNtHandle&) = delete;
  CNtHandle& operator=(const CNtHandle&) = delete;

  HANDLE get() const { return m_handle; }
  bool valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
  // Gives the handle to the caller, who closes it from then on.
  HANDLE Release() {
    HANDLE handle = m_handle;
    m_handle = nullptr;
    return handle;
  }
  void Reset(HANDLE handle = nullptr) {
    if (valid()) CloseHandle(m_handle);
    m_handle = handle;
  }

 private:
  HANDLE m_handle = nullptr;
};
