// Message maps. A class's map is one function, OnWndMsg, written with these macros as a plain
// chain of ifs: each entry tests the message, cracks its parameters, calls the handler and
// returns TRUE; a message no entry takes goes on to the base class's map, and finally to the
// window's default processing (CWnd::WindowProc). Nothing is registered anywhere.
//
//   class CMyDlg : public CDialog { ...  DECLARE_MESSAGE_MAP() };
//
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//     ON_WM_PAINT()                                   // void OnPaint()
//     ON_BN_CLICKED(IDC_SELECT_TARGET, OnSelectTarget)  // void OnSelectTarget()
//   END_MESSAGE_MAP()
//
// The handler's signature is written above each entry below. Handlers are found by ordinary
// name lookup in the class of the map, so a class may take a base class's handler as its own.
#pragma once

#include "framework/afx_types.h"

#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019
#endif

// A parent hands a child's notification back to the child's own map as WM_REFLECT_BASE + the
// message; only the colour query of static controls is reflected (see CWnd::OnWndMsg).
#define WM_REFLECT_BASE 0xBC00

// Declares the class's map; leaves the access public.
#define DECLARE_MESSAGE_MAP() \
 public:                      \
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                            \
  BOOL theClass::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) { \
    typedef baseClass TheBaseClass;

#define END_MESSAGE_MAP()                                          \
  return TheBaseClass::OnWndMsg(message, wParam, lParam, pResult); \
  }

// void memberFxn()   -- WM_COMMAND with this id and notification code 0 (menu, accelerator,
// button click).
#define ON_COMMAND(id, memberFxn)                                               \
  if (message == WM_COMMAND && LOWORD(wParam) == (id) && HIWORD(wParam) == 0) { \
    memberFxn();                                                                \
    *pResult = 0;                                                               \
    return TRUE;                                                                \
  }

// void memberFxn()   -- BN_CLICKED from button id.
#define ON_BN_CLICKED(id, memberFxn)                                                     \
  if (message == WM_COMMAND && LOWORD(wParam) == (id) && HIWORD(wParam) == BN_CLICKED) { \
    memberFxn();                                                                         \
    *pResult = 0;                                                                        \
    return TRUE;                                                                         \
  }

// LRESULT memberFxn(WPARAM wParam, LPARAM lParam)   -- any message, e.g. WM_APP + n.
#define ON_MESSAGE(msg, memberFxn)        \
  if (message == (msg)) {                 \
    *pResult = memberFxn(wParam, lParam); \
    return TRUE;                          \
  }

// void OnSysCommand(UINT nID, LPARAM lParam)
#define ON_WM_SYSCOMMAND()                           \
  if (message == WM_SYSCOMMAND) {                    \
    OnSysCommand(static_cast<UINT>(wParam), lParam); \
    *pResult = 0;                                    \
    return TRUE;                                     \
  }

// void OnPaint()
#define ON_WM_PAINT()        \
  if (message == WM_PAINT) { \
    OnPaint();               \
    *pResult = 0;            \
    return TRUE;             \
  }

// void OnTimer(UINT_PTR nIDEvent)   -- a timer set with CWnd::SetTimer
#define ON_WM_TIMER()                       \
  if (message == WM_TIMER) {                \
    OnTimer(static_cast<UINT_PTR>(wParam)); \
    *pResult = 0;                           \
    return TRUE;                            \
  }

// HCURSOR OnQueryDragIcon()
#define ON_WM_QUERYDRAGICON()                                \
  if (message == WM_QUERYDRAGICON) {                         \
    *pResult = reinterpret_cast<LRESULT>(OnQueryDragIcon()); \
    return TRUE;                                             \
  }

// HBRUSH CtlColor(CDC* pDC, UINT nCtlColor)   -- the parent's colour query, reflected to the
// control; the brush paints the control's background. A null brush leaves the query to the
// parent.
#define ON_WM_CTLCOLOR_REFLECT()                                                \
  if (message == WM_REFLECT_BASE + WM_CTLCOLOR) {                               \
    CDC reflectedDC(reinterpret_cast<HDC>(wParam));                             \
    HBRUSH hReflectedBrush = CtlColor(&reflectedDC, static_cast<UINT>(lParam)); \
    if (hReflectedBrush != nullptr) {                                           \
      *pResult = reinterpret_cast<LRESULT>(hReflectedBrush);                    \
      return TRUE;                                                              \
    }                                                                           \
  }

// BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
#define ON_WM_SETCURSOR()                                                             \
  if (message == WM_SETCURSOR) {                                                      \
    *pResult = OnSetCursor(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam)), \
                           LOWORD(lParam), HIWORD(lParam));                           \
    return TRUE;                                                                      \
  }

#define QC_POINT_FROM_LPARAM(l) CPoint(static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l)))

// void OnMouseMove(UINT nFlags, CPoint point)   -- point in client coordinates
#define ON_WM_MOUSEMOVE()                                                 \
  if (message == WM_MOUSEMOVE) {                                          \
    OnMouseMove(static_cast<UINT>(wParam), QC_POINT_FROM_LPARAM(lParam)); \
    *pResult = 0;                                                         \
    return TRUE;                                                          \
  }

// void OnLButtonDown(UINT nFlags, CPoint point)
#define ON_WM_LBUTTONDOWN()                                                 \
  if (message == WM_LBUTTONDOWN) {                                          \
    OnLButtonDown(static_cast<UINT>(wParam), QC_POINT_FROM_LPARAM(lParam)); \
    *pResult = 0;                                                           \
    return TRUE;                                                            \
  }

// void OnLButtonUp(UINT nFlags, CPoint point)
#define ON_WM_LBUTTONUP()                                                 \
  if (message == WM_LBUTTONUP) {                                          \
    OnLButtonUp(static_cast<UINT>(wParam), QC_POINT_FROM_LPARAM(lParam)); \
    *pResult = 0;                                                         \
    return TRUE;                                                          \
  }

// void OnSetFocus(CWnd* pOldWnd)   -- null when the previous window has no object
#define ON_WM_SETFOCUS()                                                   \
  if (message == WM_SETFOCUS) {                                            \
    OnSetFocus(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam))); \
    *pResult = 0;                                                          \
    return TRUE;                                                           \
  }

// void OnKillFocus(CWnd* pNewWnd)   -- null when the next window has no object
#define ON_WM_KILLFOCUS()                                                   \
  if (message == WM_KILLFOCUS) {                                            \
    OnKillFocus(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam))); \
    *pResult = 0;                                                           \
    return TRUE;                                                            \
  }

// void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
#define ON_WM_KEYDOWN()                                                   \
  if (message == WM_KEYDOWN) {                                            \
    OnKeyDown(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); \
    *pResult = 0;                                                         \
    return TRUE;                                                          \
  }

// LRESULT OnNcHitTest(CPoint point)   -- point in screen coordinates
#define ON_WM_NCHITTEST()                                 \
  if (message == WM_NCHITTEST) {                          \
    *pResult = OnNcHitTest(QC_POINT_FROM_LPARAM(lParam)); \
    return TRUE;                                          \
  }
