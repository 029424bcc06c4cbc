// CWinApp: the one application object, and the application-wide helpers.
#pragma once

#include "framework/wnd.h"

#ifndef ID_HELP
#define ID_HELP 0xE146
#endif
// String resource with the application's title, when the program has one.
#ifndef AFX_IDS_APP_TITLE
#define AFX_IDS_APP_TITLE 0xE000
#endif

class CWinApp : public CCmdTarget {
 public:
  // The program defines one global object of a class derived from this; constructing it makes
  // it the application. lpszAppName null: the title is string AFX_IDS_APP_TITLE of the
  // program's resources, or else the module's file name without its extension.
  explicit CWinApp(const char* lpszAppName = nullptr);
  ~CWinApp() override;

  // Called once by the program's entry point (WinMain, win_app.cpp). FALSE: the program ends at
  // once.
  virtual BOOL InitInstance();
  // Message loop until WM_QUIT, used only when InitInstance returns TRUE; returns ExitInstance.
  virtual int Run();
  virtual int ExitInstance();

  // The Help command (ID_HELP): the tool ships no help file, so there is nothing to show.
  void OnHelp();
  // Three-dimensional control drawing. Kept so that the start-up reads as usual; it does nothing
  // because every 32-bit Windows draws its controls in 3-D itself (the call existed to load a
  // separate control library on 16-bit systems).
  BOOL Enable3dControlsStatic() { return TRUE; }
  // Icon resource nIDResource of the program (LoadIcon); null when there is none.
  HICON LoadIcon(UINT nIDResource) const;

  HINSTANCE m_hInstance;
  const char* m_pszAppName;    // the title for message boxes
  CWnd* m_pMainWnd = nullptr;  // reset when that window object is destroyed

 private:
  CString m_strAppName;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
// Registers the common control classes (list view, tooltip) once; dialogs call it before they
// are made, so their templates may name those classes.
void AfxInitCommonControls();
// Hosting of ActiveX controls: the tool's dialogs hold only standard controls, so this only
// makes sure the common controls (list view, tooltip) are registered.
void AfxEnableControlContainer();
// A message box owned by the active window, captioned with the application's title.
int AfxMessageBox(const char* lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));
