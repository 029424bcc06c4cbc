// How a dialog's messages reach its C++ object. The dialog is created with DialogProc as its
// dialog procedure and `this` as the creation parameter: WM_INITDIALOG brings the object,
// which is kept in the window's user data (and in the window property that FromHandlePermanent
// reads). Every later message goes to the object's message map; a message the map takes
// returns its result the way the dialog manager wants it, a message it leaves returns FALSE so
// that the dialog manager (DefDlgProc) does its default processing.
//
// Default() from inside a handler: DefDlgProc first calls the dialog procedure again with the
// same message, so CDialog::DefWindowProc marks that message as pending and DialogProc hands
// it straight back (FALSE) once, letting DefDlgProc go on to its own processing.
#include "framework/dialog.h"

namespace {
// Messages whose result a dialog procedure returns itself instead of in DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message) {
  switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
      return true;
    default:
      return false;
  }
}
}  // namespace

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CDialog* pDlg;
  if (message == WM_INITDIALOG) {
    pDlg = reinterpret_cast<CDialog*>(lParam);
    ::SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pDlg));
    pDlg->AttachObject(hWnd);
  } else {
    pDlg = reinterpret_cast<CDialog*>(::GetWindowLongPtrA(hWnd, GWLP_USERDATA));
  }
  if (pDlg == nullptr) return FALSE;  // messages before WM_INITDIALOG (WM_SETFONT and others)

  if (pDlg->m_bDefaultPending && message == pDlg->m_nDefaultMessage) {
    pDlg->m_bDefaultPending = FALSE;
    return FALSE;
  }

  MSG outer = pDlg->m_msgCur;
  pDlg->m_msgCur = MSG{hWnd, message, wParam, lParam, 0, {0, 0}};
  INT_PTR answer = FALSE;
  if (message == WM_INITDIALOG) {
    RECT before;
    ::GetWindowRect(hWnd, &before);
    answer = pDlg->OnInitDialog();
    // Centre a dialog that did not place itself, over its owner or on the screen.
    RECT after;
    ::GetWindowRect(hWnd, &after);
    if (::IsWindow(hWnd) && !(pDlg->GetStyle() & WS_CHILD) && ::EqualRect(&before, &after)) {
      pDlg->CenterWindow();
    }
  } else {
    LRESULT result = 0;
    if (pDlg->OnWndMsg(message, wParam, lParam, &result)) {
      if (ReturnsResultDirectly(message)) {
        answer = static_cast<INT_PTR>(result);
      } else {
        ::SetWindowLongPtrA(hWnd, DWLP_MSGRESULT, result);
        answer = TRUE;
      }
    }
  }
  pDlg->m_msgCur = outer;

  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrA(hWnd, GWLP_USERDATA, 0);
    pDlg->DetachObject();
    pDlg->m_hWnd = nullptr;
    pDlg->m_bEndModal = TRUE;
  }
  return answer;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_hWnd == nullptr) return 0;
  m_bDefaultPending = TRUE;
  m_nDefaultMessage = message;
  LRESULT result = ::DefDlgProcA(m_hWnd, message, wParam, lParam);
  m_bDefaultPending = FALSE;
  return result;
}
