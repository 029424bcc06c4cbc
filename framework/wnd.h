// CCmdTarget (anything with a message map) and CWnd (a C++ object attached to one window).
#pragma once

#include "framework/afx_types.h"
#include "framework/cstring.h"
#include "framework/gdi.h"
#include "framework/message_map.h"

// The root of every message map: takes no message.
class CCmdTarget : public CObject {
 public:
  // The class's message map (see message_map.h): TRUE when an entry took the message, with
  // the message's result in *pResult.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
};

class CWnd;

// A window menu handle (the system menu), not owned.
class CMenu {
 public:
  HMENU m_hMenu = nullptr;
  HMENU GetSafeHmenu() const { return m_hMenu; }
  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, const char* lpszNewItem = nullptr);
  int GetMenuItemCount() const;
  UINT GetMenuItemID(int nPos) const;
  int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
  UINT GetMenuState(UINT nID, UINT nFlags) const;
};

// What GetDlgItem returns: a pointer-like handle to a control. It points at the C++ object
// attached to the control when there is one, otherwise at a plain CWnd wrapper that it carries
// itself, so that GetDlgItem(IDOK)->EnableWindow(TRUE) works for every control without a map
// of windows. Use it at once (or keep it in an auto variable); it does not convert to CWnd*,
// because the wrapper dies with it.
class CWndRef;

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  explicit CWnd(HWND hWnd) : m_hWnd(hWnd) {}  // a plain wrapper, not attached
  ~CWnd() override;

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  // The object attached to hWnd (a subclassed control or one of our dialogs), else null.
  static CWnd* FromHandlePermanent(HWND hWnd);

  // Attaches this object to an existing window: runs PreSubclassWindow, then routes the
  // window's messages through this object's message map (subclass.cpp).
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  HWND UnsubclassWindow();
  // Hook run once, just before the window procedure is swapped.
  virtual void PreSubclassWindow();
  // Sees a queued message before dialog navigation; TRUE means it was taken (modal_loop.cpp).
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // Runs the message map; unclaimed messages go to DefWindowProc.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The window's processing before we attached: the previous window procedure.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Default processing of the message now being handled (from inside a handler).
  LRESULT Default();
  // The base map: reflects WM_CTLCOLORSTATIC to the child's own map (reflection.cpp).
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  // Essentials, each the Win32 call of the same name on m_hWnd.
  CWndRef GetDlgItem(int nID) const;
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  CWnd* GetParent() const;  // the attached parent object, else null
  BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  BOOL DestroyWindow();

  void SetWindowText(const char* lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }
  int GetWindowText(char* lpszString, int nMaxCount) const;
  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
  void SetDlgItemText(int nID, const char* lpszString);

  int MessageBox(const char* lpszText, const char* lpszCaption = nullptr, UINT nType = MB_OK);
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

  // A timer of this window: WM_TIMER with nIDEvent every nElapse ms, until KillTimer or the
  // window's end. Setting it again with the same id starts its period anew.
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, nullptr);
  }
  BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

  void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
  void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE) {
    ::InvalidateRect(m_hWnd, lpRect, bErase);
  }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  void GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
  void GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
  void ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
  void ScreenToClient(LPRECT lpRect) const;
  void ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
  void ClientToScreen(LPRECT lpRect) const;
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
  void CenterWindow(HWND hWndAlternateOwner = nullptr);

  CWnd* SetFocus();  // returns the attached object that had the focus, else null
  CWnd* SetCapture();
  static BOOL ReleaseCapture() { return ::ReleaseCapture(); }

  HFONT GetFont() const;  // WM_GETFONT; null when the window uses the system font
  void SetFont(HFONT hFont, BOOL bRedraw = TRUE);
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
  HICON SetIcon(HICON hIcon, BOOL bBigIcon);
  // The window's system menu, as a wrapper kept in this object, or null when it has none.
  CMenu* GetSystemMenu(BOOL bRevert);

  // Common handlers; each hands its message to the default processing, so that a class's own
  // handler can end with e.g. CDialog::OnSysCommand(nID, lParam).
  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnSetFocus(CWnd* pOldWnd);
  void OnKillFocus(CWnd* pNewWnd);
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  LRESULT OnNcHitTest(CPoint point);

 protected:
  // Marks the window as ours (window property) so FromHandlePermanent finds this object.
  void AttachObject(HWND hWnd);
  void DetachObject();

  // The message now being dispatched to this object, for Default().
  MSG m_msgCur{};
  WNDPROC m_pfnSuper = nullptr;  // previous window procedure of a subclassed window

 private:
  static LRESULT CALLBACK SubclassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  CMenu m_menuSystem;
};

class CWndRef {
 public:
  explicit CWndRef(HWND hWnd);
  CWndRef(const CWndRef&) = delete;
  CWndRef& operator=(const CWndRef&) = delete;

  CWnd* operator->() const { return m_pWnd; }
  CWnd& operator*() const { return *m_pWnd; }
  HWND GetSafeHwnd() const { return m_pWnd->m_hWnd; }
  explicit operator bool() const { return m_pWnd->m_hWnd != nullptr; }
  bool operator==(std::nullptr_t) const { return m_pWnd->m_hWnd == nullptr; }
  bool operator!=(std::nullptr_t) const { return m_pWnd->m_hWnd != nullptr; }

 private:
  mutable CWnd m_wrapper;
  CWnd* m_pWnd;
};
