// Drives the modal windows that a test opens and cannot answer itself (message boxes, the
// folder browser, modal dialogs): a helper thread waits for the window by class and caption,
// lets the test look at it and act on it, and gives up after a while so a test never hangs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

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

// Runs `script` on a helper thread while the test's own thread runs a modal loop; the script
// plays the user. The destructor waits for it.
class ScriptThread {
 public:
  explicit ScriptThread(std::function<void()> script) : script_(std::move(script)) {
    thread_ = CreateThread(nullptr, 0, &ScriptThread::Run, this, 0, nullptr);
  }
  ~ScriptThread() {
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  ScriptThread(const ScriptThread&) = delete;
  ScriptThread& operator=(const ScriptThread&) = delete;

 private:
  static DWORD WINAPI Run(void* self) {
    static_cast<ScriptThread*>(self)->script_();
    return 0;
  }
  std::function<void()> script_;
  HANDLE thread_;
};

// Polls `done` every 20 ms for up to `timeoutMs`; true as soon as it holds.
inline bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000) {
  for (DWORD waited = 0; waited <= timeoutMs; waited += 20) {
    if (done()) return true;
    Sleep(20);
  }
  return false;
}

// Waits for a visible dialog of this process with this caption; null after the timeout.
inline HWND WaitForDialog(const std::string& caption, DWORD timeoutMs = 10000) {
  HWND w = nullptr;
  WaitUntil([&] { return (w = WindowDriver::FindOwnDialog(caption)) != nullptr; }, timeoutMs);
  if (w) Sleep(50);  // let it finish its initialisation
  return w;
}

// Every visible dialog window ("#32770") of this process.
inline std::vector<HWND> OwnDialogs() {
  std::vector<HWND> found;
  HWND w = nullptr;
  while ((w = FindWindowExA(nullptr, w, "#32770", nullptr)) != nullptr) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == GetCurrentProcessId() && IsWindowVisible(w)) found.push_back(w);
  }
  return found;
}

inline bool IsGone(HWND w) { return !IsWindow(w) || !IsWindowVisible(w); }

// A click on a button, as the button itself reports it.
inline void Click(HWND button) { PostMessageA(button, BM_CLICK, 0, 0); }

// Answers the exit question; returns its text (empty when no question came).
inline std::string AnswerExitQuestion(int answer) {
  HWND box = WaitForDialog("Information", 5000);
  if (!box) return "";
  std::string text = WindowDriver::MessageText(box);
  WindowDriver::Press(box, answer);
  WaitUntil([&] { return IsGone(box); });
  return text;
}

// Answers every open box but `main` (No, Cancel or OK), then leaves `main` with Exit and Yes.
// A script calls this when it went wrong, so that the modal loop under test still ends.
inline void CloseEverything(HWND main) {
  for (int round = 0; round < 50; ++round) {
    bool others = false;
    for (HWND w : OwnDialogs()) {
      if (w == main) continue;
      others = true;
      WindowDriver::Press(w, GetDlgItem(w, IDNO)       ? IDNO
                             : GetDlgItem(w, IDCANCEL) ? IDCANCEL
                                                       : IDOK);
    }
    if (!others) break;
    Sleep(100);
  }
  if (!main || !IsWindow(main)) return;
  WindowDriver::Press(main, IDCANCEL);
  if (HWND box = WaitForDialog("Information", 3000)) WindowDriver::Press(box, IDYES);
}
