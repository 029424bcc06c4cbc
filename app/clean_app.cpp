#include "app/clean_app.h"

#include "app/clean_dlg.h"

BEGIN_MESSAGE_MAP(CCleanApp, CWinApp)
  // void OnHelp()
  ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

// No application name: the title is the program's file name.
CCleanApp::CCleanApp() = default;

CCleanApp::~CCleanApp() = default;

BOOL CCleanApp::InitInstance() {
  AfxEnableControlContainer();
  Enable3dControlsStatic();

  CCleanDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();

  // No message loop of the application: the program ends with the dialog.
  return FALSE;
}
