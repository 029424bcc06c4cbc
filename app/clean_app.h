// CCleanApp: the application object. It runs the main dialog modally and ends with it.
#pragma once

#include "framework/framework.h"

class CCleanApp : public CWinApp {
 public:
  CCleanApp();
  ~CCleanApp() override;

  // Runs the main dialog; returns FALSE so that the program ends when the dialog has closed.
  BOOL InitInstance() override;

  DECLARE_MESSAGE_MAP()
};
