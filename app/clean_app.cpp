#include "app/clean_app.h"

#include "app/clean_dlg.h"
#include "scan/startup_step.h"

BEGIN_MESSAGE_MAP(CCleanApp, CWinApp)
  // void OnHelp()
  ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

// No application name: the title is the program's file name.
CCleanApp::CCleanApp() = default;

CCleanApp::~CCleanApp() = default;

BOOL CCleanApp::InitInstance() {
  // Started by the next start of the computer to clean the files that were in use: no window.
  if (IsStartupStepCommandLine(GetCommandLineA())) {
    RunStartupStep();
    return FALSE;
  }
  AfxEnableControlContainer();
  Enable3dControlsStatic();

  CCleanDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();

  // No message loop of the application: the program ends with the dialog.
  return FALSE;
}
