// DoModal: our own message loop over a modeless dialog whose owner is disabled. Each queued
// message first goes to PreTranslateMessage of the window it is for and then of each parent up
// to the dialog, whose own PreTranslateMessage is IsDialogMessage (keyboard navigation); a
// message nobody takes is translated and dispatched. So a control (the hyperlink's tooltip
// relay) sees the pointer messages before the dialog manager does. Message boxes and nested
// DoModal calls run their own loops inside a handler; this loop goes on when they return.
#include "framework/dialog.h"
#include "framework/win_app.h"

namespace {
// The top-level window that holds hWnd: up the chain of parents while the window is a child.
// (GetAncestor(GA_ROOT) does the same, but Windows 95 and NT 4.0 do not have it.)
HWND RootWindow(HWND hWnd) {
  while ((::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD) != 0) {
    HWND hWndParent = ::GetParent(hWnd);
    if (hWndParent == nullptr) break;
    hWnd = hWndParent;
  }
  return hWnd;
}

BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  for (HWND hWnd = pMsg->hwnd; hWnd != nullptr; hWnd = ::GetParent(hWnd)) {
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd != nullptr && pWnd->PreTranslateMessage(pMsg)) return TRUE;
    if (hWnd == hWndStop) break;
  }
  return FALSE;
}
}  // namespace

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (m_hWnd == nullptr) return FALSE;
  FollowFocusWithDefaultFrame();
  return ::IsDialogMessageA(m_hWnd, pMsg);
}

INT_PTR CDialog::DoModal() {
  HWND hWndOwner = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
  if (hWndOwner == nullptr) {
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr && pApp->m_pMainWnd != nullptr && pApp->m_pMainWnd != this) {
      hWndOwner = pApp->m_pMainWnd->m_hWnd;
    }
  }
  if (hWndOwner != nullptr) hWndOwner = RootWindow(hWndOwner);
  BOOL bEnableOwner = hWndOwner != nullptr && ::IsWindowEnabled(hWndOwner);
  if (bEnableOwner) ::EnableWindow(hWndOwner, FALSE);

  m_bEndModal = FALSE;
  m_nModalResult = -1;
  if (CreateDialogWindow(hWndOwner) != nullptr && !m_bEndModal) {
    if (!::IsWindowVisible(m_hWnd)) ::ShowWindow(m_hWnd, SW_SHOW);
    RunModalLoop();
  }

  // Enable the owner before the dialog goes, so that the activation returns to it.
  if (bEnableOwner) ::EnableWindow(hWndOwner, TRUE);
  if (m_hWnd != nullptr) {
    if (hWndOwner != nullptr && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(hWndOwner);
    ::DestroyWindow(m_hWnd);
  }
  return m_nModalResult;
}

INT_PTR CDialog::RunModalLoop() {
  MSG msg;
  while (!m_bEndModal) {
    BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {  // WM_QUIT: end this loop and leave the quit for the loop outside
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!WalkPreTranslateTree(m_hWnd, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
  return m_nModalResult;
}

void CDialog::EndDialog(int nResult) {
  m_nModalResult = nResult;
  m_bEndModal = TRUE;
  // Wake the loop in case the call came from inside a nested loop.
  if (m_hWnd != nullptr) ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
}
