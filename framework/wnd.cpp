// CWnd's plain wrappers over the Win32 calls, CMenu and CWndRef. How messages reach a CWnd is
// in subclass.cpp (controls), dialog_proc.cpp (dialogs) and reflection.cpp (the base map).
#include "framework/wnd.h"

#include "framework/win_app.h"

// Wraps one window handle and forwards most calls to the Win32 function of the same name. A
// message enters at WindowProc, goes to the message map through OnWndMsg and, if unclaimed, to
// DefWindowProc, which calls the procedure saved in m_pfnSuper or the system default. The stock
// handlers go through Default, which replays m_msgCur, so they make sense only while a message is
// being dispatched. Window lookups answer with attached objects; only CWndRef supplies a stand-by
// wrapper for a window that has none.
BOOL CCmdTarget::OnWndMsg(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

CWnd::~CWnd() {
  // The window can outlive this object, so its old procedure must be back before the object goes,
  // or later messages would reach freed memory. A plain wrapper has no m_pfnSuper and leaves its
  // window untouched.
  if (m_pfnSuper != nullptr && m_hWnd != nullptr) UnsubclassWindow();
  CWinApp* pApp = AfxGetApp();
  if (pApp != nullptr && pApp->m_pMainWnd == this) pApp->m_pMainWnd = nullptr;
}

void CWnd::PreSubclassWindow() {}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // The return value of OnWndMsg decides, not the result: a handler that claims a message with
  // result 0 still keeps it from DefWindowProc.
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A saved procedure may be a special handle rather than a plain function address, so it must go
  // through CallWindowProcA and not be called directly.
  if (m_pfnSuper != nullptr) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default() {
  return DefWindowProc(m_msgCur.message, m_msgCur.wParam, m_msgCur.lParam);
}

CWndRef CWnd::GetDlgItem(int nID) const { return CWndRef(::GetDlgItem(m_hWnd, nID)); }

CWnd* CWnd::GetParent() const { return FromHandlePermanent(::GetParent(m_hWnd)); }

BOOL CWnd::DestroyWindow() {
  HWND hWnd = m_hWnd;
  if (hWnd == nullptr) return FALSE;
  BOOL ok = ::DestroyWindow(hWnd);  // an attached object lets go of the window on WM_NCDESTROY
  m_hWnd = nullptr;
  return ok;
}

int CWnd::GetWindowText(char* lpszString, int nMaxCount) const {
  return ::GetWindowTextA(m_hWnd, lpszString, nMaxCount);
}

// The buffer has one extra char for the terminator: for "Open" the length is 4, the buffer 5, and
// 4 chars are kept.
void CWnd::GetWindowText(CString& rString) const {
  int length = ::GetWindowTextLengthA(m_hWnd);
  if (length <= 0) {
    rString.Empty();
    return;
  }
  std::string buffer(static_cast<size_t>(length) + 1, '\0');
  int got = ::GetWindowTextA(m_hWnd, &buffer[0], length + 1);
  // The length asked for earlier is only an upper estimate, so the count really copied sets the
  // final size; a failed call leaves an empty string.
  buffer.resize(got > 0 ? static_cast<size_t>(got) : 0);
  rString = buffer.c_str();
}

void CWnd::SetDlgItemText(int nID, const char* lpszString) {
  ::SetDlgItemTextA(m_hWnd, nID, lpszString);
}

int CWnd::MessageBox(const char* lpszText, const char* lpszCaption, UINT nType) {
  if (lpszCaption == nullptr) {
    CWinApp* pApp = AfxGetApp();
    // The empty string matters when there is no application object, because MessageBoxA given a
    // null caption shows "Error".
    lpszCaption = pApp != nullptr ? pApp->m_pszAppName : "";
  }
  return ::MessageBoxA(m_hWnd, lpszText, lpszCaption, nType);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
  return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

// Treats the RECT as two adjacent points and maps both corners in one call. With the client origin
// at screen (100,50), (110,60,210,160) becomes (10,10,110,110).
void CWnd::ScreenToClient(LPRECT lpRect) const {
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::ClientToScreen(LPRECT lpRect) const {
  ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
  ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint) {
  // Turns edges into a size: (10,20,110,70) gives position 10,20 and size 100 by 50.
  MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
             bRepaint);
}

void CWnd::CenterWindow(HWND hWndAlternateOwner) {
  RECT rcArea;
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &rcArea, 0);
  HWND hWndCenter = hWndAlternateOwner ? hWndAlternateOwner : ::GetWindow(m_hWnd, GW_OWNER);
  RECT rcCenter = rcArea;
  // A hidden or minimized owner has no useful place on screen, so the work area set above remains
  // the area to centre in.
  if (hWndCenter != nullptr && ::IsWindowVisible(hWndCenter) && !::IsIconic(hWndCenter)) {
    ::GetWindowRect(hWndCenter, &rcCenter);
  }
  RECT rc;
  ::GetWindowRect(m_hWnd, &rc);
  int width = rc.right - rc.left, height = rc.bottom - rc.top;
  // For a centre area from 100 to 500 and a width of 200, x is 300 - 100 = 200.
  int x = (rcCenter.left + rcCenter.right) / 2 - width / 2;
  int y = (rcCenter.top + rcCenter.bottom) / 2 - height / 2;
  // Keep the whole window on the work area where it fits.
  if (x + width > rcArea.right) x = rcArea.right - width;
  // The left and top limits come last so that they win for an oversized window: a width of 1200 on
  // a work area from 0 to 1000 gives -200, then 0, which keeps the top left corner in view.
  if (x < rcArea.left) x = rcArea.left;
  if (y + height > rcArea.bottom) y = rcArea.bottom - height;
  if (y < rcArea.top) y = rcArea.top;
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Null does not prove failure: the previous focus may have been in a window with no attached
// object, or nowhere.
CWnd* CWnd::SetFocus() { return FromHandlePermanent(::SetFocus(m_hWnd)); }

CWnd* CWnd::SetCapture() { return FromHandlePermanent(::SetCapture(m_hWnd)); }

HFONT CWnd::GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }

// The window uses the font without owning it, so the caller must keep hFont alive as long as the
// window may draw with it.
void CWnd::SetFont(HFONT hFont, BOOL bRedraw) {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(hFont), MAKELPARAM(bRedraw, 0));
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
  return reinterpret_cast<HICON>(
      SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

// Each object has one m_menuSystem, so the pointer is valid as long as this object and a later
// call refills the same wrapper. With bRevert TRUE, Win32 resets the menu and gives no handle, so
// the result is null.
CMenu* CWnd::GetSystemMenu(BOOL bRevert) {
  HMENU hMenu = ::GetSystemMenu(m_hWnd, bRevert);
  if (hMenu == nullptr) return nullptr;
  m_menuSystem.m_hMenu = hMenu;
  return &m_menuSystem;
}

// The parameters here and in the handlers below are ignored: passing changed values does not alter
// what the default processing sees.
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnPaint() { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, const char* lpszNewItem) {
  return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}

int CMenu::GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }

UINT CMenu::GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }

// Text beyond 255 chars is cut off. The buffer starts empty, so a failed lookup sets rString to an
// empty string. nFlags tells whether nIDItem is a command id or a position.
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  char buffer[256] = "";
  int length = ::GetMenuStringA(m_hMenu, nIDItem, buffer, sizeof buffer, nFlags);
  rString = buffer;
  return length;
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const {
  return ::GetMenuState(m_hMenu, nID, nFlags);
}

CWndRef::CWndRef(HWND hWnd) : m_wrapper(hWnd), m_pWnd(CWnd::FromHandlePermanent(hWnd)) {
  // m_pWnd is never null after this, which lets the operators dereference it unchecked; a missing
  // control shows as a null m_hWnd instead. It may point into this very object, hence the deleted
  // copy operations.
  if (m_pWnd == nullptr) m_pWnd = &m_wrapper;
}
