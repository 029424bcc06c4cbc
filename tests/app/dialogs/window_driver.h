// Drives the modal windows that a test opens and cannot answer itself (message boxes, the
// folder browser, modal dialogs): a helper thread waits for the window by class and caption,
// lets the test look at it and act on it, and gives up after a while so a test never hangs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Calls `act` on the helper thread with the first visible top-level window of this process
// whose class is "#32770" (a dialog or message box) and whose caption is `caption`.
class WindowDriver {
 public:
  using Action = std::function<void(HWND)>;

  WindowDriver(std::string caption, Action act, DWORD timeoutMs = 10000)
      : caption_(std::move(caption)), act_(std::move(act)), timeoutMs_(timeoutMs) {
    thread_ = CreateThread(nullptr, 0, &WindowDriver::Run, this, 0, nullptr);
  }
  ~WindowDriver() { Wait(); }
  WindowDriver(const WindowDriver&) = delete;
  WindowDriver& operator=(const WindowDriver&) = delete;

  // Waits for the helper; true when the window was found and `act` ran.
  bool Wait() {
    if (thread_) {
      WaitForSingleObject(thread_, INFINITE);
      CloseHandle(thread_);
      thread_ = nullptr;
    }
    return found_;
  }

  static HWND FindOwnDialog(const std::string& caption) {
    HWND w = nullptr;
    while ((w = FindWindowExA(nullptr, w, "#32770", caption.c_str())) != nullptr) {
      DWORD pid = 0;
      GetWindowThreadProcessId(w, &pid);
      if (pid == GetCurrentProcessId() && IsWindowVisible(w)) return w;
    }
    return nullptr;
  }

  static std::string Text(HWND w) {
    char text[1024] = "";
    GetWindowTextA(w, text, sizeof text);
    return text;
  }

  // The text of a message box (its text control has id 0xFFFF).
  static std::string MessageText(HWND box) { return Text(GetDlgItem(box, 0xFFFF)); }

  // Answers a message box or dialog as a press of the button `id` would.
  static void Press(HWND w, int id) { PostMessageA(w, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

 private:
  static DWORD WINAPI Run(void* self) {
    auto* d = static_cast<WindowDriver*>(self);
    for (DWORD waited = 0; waited < d->timeoutMs_; waited += 20) {
      if (HWND w = FindOwnDialog(d->caption_)) {
        Sleep(50);  // let the window finish its initialisation
        d->act_(w);
        d->found_ = true;
        return 0;
      }
      Sleep(20);
    }
    return 1;
  }

  std::string caption_;
  Action act_;
  DWORD timeoutMs_;
  HANDLE thread_ = nullptr;
  volatile bool found_ = false;
};
