// The base of every window's message map. A static control asks its parent for its colours
// with WM_CTLCOLORSTATIC; when that control has an object of ours, the parent hands the query
// back to the control's own map as WM_REFLECT_BASE + WM_CTLCOLOR (wParam: the device context,
// lParam: CTLCOLOR_STATIC), where ON_WM_CTLCOLOR_REFLECT calls its CtlColor. A brush returned
// there is the parent's answer. No other message is reflected.
#include "framework/wnd.h"

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_CTLCOLORSTATIC) {
    CWnd* pChild = FromHandlePermanent(reinterpret_cast<HWND>(lParam));
    if (pChild != nullptr && pChild != this &&
        pChild->OnWndMsg(WM_REFLECT_BASE + WM_CTLCOLOR, wParam, CTLCOLOR_STATIC, pResult)) {
      return TRUE;
    }
  }
  return CCmdTarget::OnWndMsg(message, wParam, lParam, pResult);
}
