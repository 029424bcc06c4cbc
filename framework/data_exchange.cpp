/*
 * Connects a dialog's members to its controls; a missing control is recorded in the CDataExchange,
 * from which UpdateData takes its result.
 */
#include "framework/dialog.h"

HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND hWndCtrl = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
  if (hWndCtrl == nullptr) Fail();
  return hWndCtrl;
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  if (rControl.m_hWnd != nullptr) return;  // attached by an earlier exchange
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  // PrepareCtrl has already recorded a missing control; Fail only sets a flag, so repeating it
  // changes nothing.
  if (hWndCtrl == nullptr || !rControl.SubclassWindow(hWndCtrl)) pDX->Fail();
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND hWndCtrl = pDX->PrepareCtrl(nIDC);
  if (hWndCtrl == nullptr) return;
  CWnd control(hWndCtrl);
  if (pDX->m_bSaveAndValidate) {
    control.GetWindowText(value);
  } else {
    control.SetWindowText(value);
  }
}
