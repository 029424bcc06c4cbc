// The default frame follows the focus, so that Enter presses what the user sees framed: the
// focused push button, or, while the focus is on any other control, the dialog's default
// button (DM_GETDEFID). The dialog manager moves the frame itself only when the focus moves
// by Tab or WM_NEXTDLGCTL; the first focus after WM_INITDIALOG, a click and SetFocus leave it
// where it was. A template with more than one BS_DEFPUSHBUTTON leaves it on the last of them,
// so without this Enter on the first focused button would press another one.
#include "framework/dialog.h"

namespace {
UINT DialogCode(HWND hWnd) { return static_cast<UINT>(::SendMessageA(hWnd, WM_GETDLGCODE, 0, 0)); }

bool IsPushButton(HWND hWnd) {
  return (DialogCode(hWnd) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}
}  // namespace

void CDialog::FollowFocusWithDefaultFrame() {
  HWND hWndFocus = ::GetFocus();
  if (hWndFocus == m_hWndFramedFocus) return;
  if (hWndFocus == nullptr || !::IsChild(m_hWnd, hWndFocus)) return;
  m_hWndFramedFocus = hWndFocus;

  HWND hWndFramed = nullptr;
  if (IsPushButton(hWndFocus)) {
    hWndFramed = hWndFocus;
  } else {
    DWORD defId = static_cast<DWORD>(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0));
    HWND hWndDefault = HIWORD(defId) == DC_HASDEFID ? ::GetDlgItem(m_hWnd, LOWORD(defId)) : nullptr;
    if (hWndDefault != nullptr && IsPushButton(hWndDefault)) hWndFramed = hWndDefault;
  }

  for (HWND hWnd = ::GetWindow(m_hWnd, GW_CHILD); hWnd != nullptr;
       hWnd = ::GetWindow(hWnd, GW_HWNDNEXT)) {
    UINT code = DialogCode(hWnd);
    if ((code & DLGC_DEFPUSHBUTTON) && hWnd != hWndFramed) {
      ::SendMessageA(hWnd, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    } else if ((code & DLGC_UNDEFPUSHBUTTON) && hWnd == hWndFramed) {
      ::SendMessageA(hWnd, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
  }
}
