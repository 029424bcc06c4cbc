// A harmless program that the tests copy to shell-like names and start. It shows no window, is
// ready for input as soon as it first looks at its message queue, and ends by itself after a
// minute, so a test that fails before ending it leaves nothing behind for long.
//
// Built a second time as the slow shell (QC_SLOW_SHELL): it comes up only after a while, and
// sets the test's event "qc_slow_shell_ready" just before it is ready, so that a test can tell
// whether the one who started it waited for that.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
#ifdef QC_SLOW_SHELL
  Sleep(1500);
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, "qc_slow_shell_ready");
  if (ready != nullptr) {
    SetEvent(ready);
    CloseHandle(ready);
  }
#endif
  // A program waiting in its message loop is ready for input; the timer ends the loop.
  SetTimer(nullptr, 0, 60 * 1000, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0 && message.message != WM_TIMER) {
    DispatchMessageA(&message);
  }
  return 0;
}
