// How a subclassed control's messages reach its C++ object: SubclassWindow swaps the window
// procedure once for SubclassProc and keeps the old one; SubclassProc finds the object through
// a window property and runs its message map (WindowProc); whatever the map does not take goes
// to the old procedure with CallWindowProc (CWnd::DefWindowProc). On WM_NCDESTROY the object
// lets go of the window.
#include "framework/wnd.h"

namespace {
const char kObjectProperty[] = "QcWndObject";
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  return static_cast<CWnd*>(::GetPropA(hWnd, kObjectProperty));
}

void CWnd::AttachObject(HWND hWnd) {
  m_hWnd = hWnd;
  ::SetPropA(hWnd, kObjectProperty, this);
}

void CWnd::DetachObject() {
  if (m_hWnd != nullptr) ::RemovePropA(m_hWnd, kObjectProperty);
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (hWnd == nullptr || m_hWnd != nullptr || FromHandlePermanent(hWnd) != nullptr) return FALSE;
  m_hWnd = hWnd;
  PreSubclassWindow();
  AttachObject(hWnd);
  m_pfnSuper = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::SubclassProc)));
  if (m_pfnSuper == nullptr) {
    DetachObject();
    m_hWnd = nullptr;
    return FALSE;
  }
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  return SubclassWindow(::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)));
}

HWND CWnd::UnsubclassWindow() {
  HWND hWnd = m_hWnd;
  if (hWnd == nullptr || m_pfnSuper == nullptr) return nullptr;
  ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  DetachObject();
  m_pfnSuper = nullptr;
  m_hWnd = nullptr;
  return hWnd;
}

LRESULT CALLBACK CWnd::SubclassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* pWnd = FromHandlePermanent(hWnd);
  if (pWnd == nullptr) return ::DefWindowProcA(hWnd, message, wParam, lParam);
  // Nested messages (sent from inside a handler) keep the outer one for its Default().
  MSG outer = pWnd->m_msgCur;
  pWnd->m_msgCur = MSG{hWnd, message, wParam, lParam, 0, {0, 0}};
  LRESULT result = pWnd->WindowProc(message, wParam, lParam);
  pWnd->m_msgCur = outer;
  if (message == WM_NCDESTROY) pWnd->UnsubclassWindow();
  return result;
}
