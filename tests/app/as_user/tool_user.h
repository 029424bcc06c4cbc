// Plays a user against the shipped program running as its own process: real mouse and keyboard
// input through SendInput, the real folder browser, and the results list read back across the
// process boundary. Used by the as-user tests and by the demo.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace asuser {

struct Row {
  std::string file;
  std::string status;
};

class ToolUser {
 public:
  ToolUser() = default;
  ~ToolUser();
  ToolUser(const ToolUser&) = delete;
  ToolUser& operator=(const ToolUser&) = delete;

  // Starts the program as a process of its own and waits for its main dialog.
  bool Start(const std::string& program, DWORD timeoutMs);
  // Takes over a copy of the program that is already running (the demo starts it itself).
  bool Attach(DWORD timeoutMs);

  HWND main() const { return main_; }
  HANDLE process() const { return process_; }

  // Select Target, then the folder in the real folder browser, then its OK. False, with the
  // reason in *error, when a step did not happen.
  bool SelectTarget(const std::string& folder, std::string* error);
  // Presses a button of the main dialog with a real mouse click.
  bool Press(int id);
  // Brings the main dialog in front of other windows with a click on its caption.
  bool Raise();

  // The first visible message box (caption "Information") of the program, or null.
  HWND WaitForInformationBox(DWORD timeoutMs) const;
  static std::string BoxText(HWND box);
  // Answers a box by clicking its button `id`; true once the box has gone.
  bool Answer(HWND box, int id);

  std::string ControlText(int id) const;
  bool IsEnabled(int id) const;
  // Every row of the results list, from the top.
  std::vector<Row> Rows() const;

  // Exit, then Yes to the question; true once the process has ended within timeoutMs of Yes.
  bool ExitWithYes(DWORD timeoutMs, std::string* error);
  bool WaitForEnd(DWORD timeoutMs) const;

 private:
  HWND FindDialog(const char* caption, HWND except) const;
  HWND WaitForBrowser(DWORD timeoutMs) const;
  bool ChooseInBrowser(HWND browser, const std::string& folder, std::string* error);

  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
  bool started_ = false;  // ours to end if a test leaves it running
  HWND main_ = nullptr;
};

// Real input: the window's top-level window brought to the front, then a left click at the
// window's centre in screen coordinates.
bool ClickAtCentre(HWND window);
// Real input: a key press and release, sent to the foreground window.
bool PressKey(HWND topLevel, WORD vk);

// Polls `done` every 20 ms for up to timeoutMs.
template <typename Done>
bool WaitFor(Done done, DWORD timeoutMs) {
  for (DWORD start = GetTickCount();;) {
    if (done()) return true;
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(20);
  }
}

}  // namespace asuser
