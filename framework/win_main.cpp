// The program's entry point. It constructs nothing: the program defines the one global
// application object, whose InitInstance runs the user interface.
#include "framework/win_app.h"

void AfxInitCommonControls();  // win_app.cpp

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
  CWinApp* pApp = AfxGetApp();
  if (pApp == nullptr) return -1;
  pApp->m_hInstance = hInstance;
  AfxInitCommonControls();
  if (!pApp->InitInstance()) return pApp->ExitInstance();
  return pApp->Run();
}
