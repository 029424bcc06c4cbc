// CHyperLink: a static text control of a dialog shown as a clickable link. A dialog attaches
// it to its static control with DDX_Control; from then on the control draws its text in the
// colour of its state, uses an underlined copy of its font, fits its window to the text, shows
// a hand cursor and a tooltip with the target, and opens the target on a click or on Space.
#pragma once

#include "framework/framework.h"

// Option bits of m_dwOptions.
enum : DWORD {
  LINKOPT_UNDERLINE = 0x01,         // the link font is underlined (else explicitly not)
  LINKOPT_HOT_COLOUR = 0x02,        // the hot colour shows while the pointer is over the link
  LINKOPT_FIT_TEXT = 0x04,          // at attachment the window shrinks or grows to its text
  LINKOPT_FOLLOW_ON_PRESS = 0x08,   // follow on the left-button press instead of the release
  LINKOPT_FOCUS_ON_PRESS = 0x10,    // a left-button press takes the keyboard focus
  LINKOPT_NO_HAND_CURSOR = 0x20,    // this link does not load the shared hand cursor
  LINKOPT_NO_ACTIVE_COLOUR = 0x40,  // the active colour is never used
  LINKOPT_DEFAULT = LINKOPT_UNDERLINE | LINKOPT_FIT_TEXT | LINKOPT_FOCUS_ON_PRESS,
};

class CHyperLink : public CStatic {
 public:
  CHyperLink();
  ~CHyperLink() override;

  void PreSubclassWindow() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Resizes the window so that its client area is the text's extent (LINKOPT_FIT_TEXT only).
  void FitToText();
  // Opens m_strLink; turns visited on success, beeps and explains on failure.
  void FollowLink();
  // Loads the shared hand cursor once per process.
  static void LoadHandCursor();

  BOOL m_bActive = 0;
  BOOL m_bHot = 0;
  BOOL m_bLinkVisited = 0;
  DWORD m_dwOptions = LINKOPT_DEFAULT;
  CString m_strLink;
  CFont m_fontLink;
  CToolTipCtrl m_tipCtrl;

  static COLORREF s_crNormal;
  static COLORREF s_crActive;
  static COLORREF s_crVisited;
  static COLORREF s_crHot;
  static HCURSOR s_hHandCursor;

  HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnSetFocus(CWnd* pOldWnd);
  void OnKillFocus(CWnd* pNewWnd);
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  LRESULT OnNcHitTest(CPoint point);
  void OnLButtonDown(UINT nFlags, CPoint point);

  DECLARE_MESSAGE_MAP()
};
