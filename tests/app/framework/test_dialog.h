// A dialog from a template in memory that a test runs modally or shows modeless. Modal runs
// end themselves: the test posts WM_TEST_END with the value DoModal must return, and a
// watchdog timer ends a run that went wrong with kTimedOut, so no test can hang.
#pragma once

#include "framework/framework.h"
#include "tests/app/framework/dialog_template.h"

const int kTimedOut = -2;
const UINT WM_TEST_END = WM_APP + 1;  // wParam: the value for EndDialog

class CTestDialog : public CDialog {
 public:
  explicit CTestDialog(const DialogTemplate& dialogTemplate, CWnd* pParent = nullptr) {
    InitModalIndirect(dialogTemplate.get(), pParent);
  }

  BOOL OnInitDialog() override {
    BOOL result = CDialog::OnInitDialog();
    ::SetTimer(m_hWnd, kWatchdogTimer, 5000, nullptr);
    OnStarted();
    return result;
  }
  // Runs at the end of OnInitDialog: where a test posts the messages that drive the run.
  virtual void OnStarted() {}

  LRESULT OnWatchdog(WPARAM id, LPARAM) {
    if (id == kWatchdogTimer) EndDialog(kTimedOut);
    return 0;
  }
  LRESULT OnTestEnd(WPARAM code, LPARAM) {
    EndDialog(static_cast<int>(code));
    return 0;
  }

  DECLARE_MESSAGE_MAP()

 private:
  static const UINT_PTR kWatchdogTimer = 0x7E57;
};

inline BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
    // LRESULT OnWatchdog(WPARAM id, LPARAM)
    ON_MESSAGE(WM_TIMER, OnWatchdog)
    // LRESULT OnTestEnd(WPARAM code, LPARAM)
    ON_MESSAGE(WM_TEST_END, OnTestEnd)
END_MESSAGE_MAP
()
