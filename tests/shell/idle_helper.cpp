// A harmless program that the tests copy to shell-like names and start. It shows no window and
// ends by itself after a minute, so a test that fails before ending it leaves nothing behind
// for long.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  Sleep(60 * 1000);
  return 0;
}
