#include "app/hyperlink/hyperlink.h"

#include <cstring>

#include "app/hyperlink/link_launch.h"

COLORREF CHyperLink::s_crNormal = RGB(0, 0, 255);
COLORREF CHyperLink::s_crActive = RGB(0, 128, 128);
COLORREF CHyperLink::s_crVisited = RGB(128, 0, 128);
COLORREF CHyperLink::s_crHot = RGB(255, 0, 0);
HCURSOR CHyperLink::s_hHandCursor = nullptr;

namespace {
const int kToolId = 1;
const int kHelpHandCursor = 106;  // the hand cursor among the help program's resources
}  // namespace

BEGIN_MESSAGE_MAP(CHyperLink, CStatic)
  // HBRUSH CtlColor(CDC* pDC, UINT nCtlColor)
  ON_WM_CTLCOLOR_REFLECT()
  // BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
  ON_WM_SETCURSOR()
  // void OnMouseMove(UINT nFlags, CPoint point)
  ON_WM_MOUSEMOVE()
  // void OnLButtonUp(UINT nFlags, CPoint point)
  ON_WM_LBUTTONUP()
  // void OnSetFocus(CWnd* pOldWnd)
  ON_WM_SETFOCUS()
  // void OnKillFocus(CWnd* pNewWnd)
  ON_WM_KILLFOCUS()
  // void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
  ON_WM_KEYDOWN()
  // LRESULT OnNcHitTest(CPoint point)
  ON_WM_NCHITTEST()
  // void OnLButtonDown(UINT nFlags, CPoint point)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CHyperLink::CHyperLink() {
  m_bActive = 0;
  m_bHot = 0;
  m_bLinkVisited = 0;
  m_dwOptions = LINKOPT_DEFAULT;
  m_strLink.Empty();
}

CHyperLink::~CHyperLink() { m_fontLink.DeleteObject(); }

void CHyperLink::PreSubclassWindow() {
  // The target defaults to the text, and an empty text shows the target.
  CString text;
  GetWindowText(text);
  if (m_strLink.IsEmpty()) m_strLink = text;
  if (text.IsEmpty()) SetWindowText(m_strLink);

  HFONT hDialogFont = GetFont();
  if (hDialogFont != nullptr) {
    LOGFONT logFont;
    if (::GetObjectA(hDialogFont, sizeof logFont, &logFont) == sizeof logFont) {
      logFont.lfUnderline = (m_dwOptions & LINKOPT_UNDERLINE) ? 1 : 0;
      if (m_fontLink.CreateFontIndirect(&logFont)) SetFont(m_fontLink, TRUE);
    }
    FitToText();
  } else {
    // Without a font the text's size is unknown: keep the window as it is.
    m_dwOptions &= ~static_cast<DWORD>(LINKOPT_FIT_TEXT);
  }

  if (!(m_dwOptions & LINKOPT_NO_HAND_CURSOR)) LoadHandCursor();

  CRect rcClient;
  GetClientRect(&rcClient);
  if (m_tipCtrl.Create(this)) m_tipCtrl.AddTool(this, m_strLink, &rcClient, kToolId);

  CStatic::PreSubclassWindow();
}

BOOL CHyperLink::PreTranslateMessage(MSG* pMsg) {
  // Relayed even without a tooltip window; the call then simply fails.
  m_tipCtrl.SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(pMsg));
  return CStatic::PreTranslateMessage(pMsg);
}

void CHyperLink::FitToText() {
  if (!(m_dwOptions & LINKOPT_FIT_TEXT)) return;

  CRect rcWindow;
  GetWindowRect(&rcWindow);
  HWND hWndParent = ::GetParent(m_hWnd);
  if (hWndParent != nullptr) {
    ::MapWindowPoints(nullptr, hWndParent, reinterpret_cast<LPPOINT>(&rcWindow), 2);
  }
  CRect rcClient;
  GetClientRect(&rcClient);
  int frameWidth = rcWindow.Width() - rcClient.Width();
  int frameHeight = rcWindow.Height() - rcClient.Height();

  CString text;
  GetWindowText(text);
  CSize extent;
  {
    CClientDC dc(this);
    // Without a link font nothing is selected and the context's own font measures the text.
    HGDIOBJ hOldFont = m_fontLink.m_hObject ? dc.SelectObject(m_fontLink) : nullptr;
    extent = dc.GetTextExtent(text, text.GetLength());
    if (hOldFont != nullptr) dc.SelectObject(hOldFont);
  }

  DWORD style = GetStyle();
  if (style & SS_CENTERIMAGE) {
    int inset = (rcWindow.Height() - extent.cy) / 2;
    rcWindow.top += inset;
    rcWindow.bottom -= inset;
  } else {
    rcWindow.bottom = rcWindow.top + extent.cy;
  }
  if (style & SS_CENTER) {
    int inset = (rcWindow.Width() - extent.cx) / 2;
    rcWindow.left += inset;
    rcWindow.right -= inset;
  } else if (style & SS_RIGHT) {
    rcWindow.left = rcWindow.right - extent.cx;
  } else {
    rcWindow.right = rcWindow.left + extent.cx;
  }
  MoveWindow(rcWindow.left, rcWindow.top, rcWindow.Width() + frameWidth,
             rcWindow.Height() + frameHeight, TRUE);
}

void CHyperLink::LoadHandCursor() {
  if (s_hHandCursor != nullptr) return;

  char path[MAX_PATH + sizeof "\\winhlp32.exe"];
  UINT length = ::GetWindowsDirectoryA(path, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    std::strcat(path, "\\winhlp32.exe");
    HMODULE hHelp = ::LoadLibraryA(path);
    if (hHelp != nullptr) {
      HCURSOR hCursor = ::LoadCursorA(hHelp, MAKEINTRESOURCEA(kHelpHandCursor));
      // A copy outlives the module.
      if (hCursor != nullptr) s_hHandCursor = ::CopyIcon(hCursor);
      ::FreeLibrary(hHelp);
    }
  }
  // Systems whose help program has no such cursor (or none at all) have a hand of their own.
  if (s_hHandCursor == nullptr) s_hHandCursor = ::LoadCursorA(nullptr, IDC_HAND);
}

HBRUSH CHyperLink::CtlColor(CDC* pDC, UINT) {
  COLORREF colour;
  if (m_bHot && (m_dwOptions & LINKOPT_HOT_COLOUR)) {
    colour = s_crHot;
  } else if (!(m_dwOptions & LINKOPT_NO_ACTIVE_COLOUR) && m_bActive) {
    colour = s_crActive;
  } else if (m_bLinkVisited) {
    colour = s_crVisited;
  } else {
    colour = s_crNormal;
  }
  pDC->SetTextColor(colour);
  pDC->SetBkMode(TRANSPARENT);
  return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

BOOL CHyperLink::OnSetCursor(CWnd*, UINT, UINT) {
  if (s_hHandCursor == nullptr) return FALSE;
  ::SetCursor(s_hHandCursor);
  return TRUE;
}

void CHyperLink::OnMouseMove(UINT, CPoint point) {
  if (!m_bHot) {
    m_bHot = TRUE;
    InvalidateRect(nullptr, TRUE);
    SetCapture();
    return;
  }
  // While hot the capture brings every move here, so leaving the area shows at the next one.
  CRect rcClient;
  GetClientRect(&rcClient);
  if (rcClient.PtInRect(point)) return;
  m_bHot = FALSE;
  ::ReleaseCapture();
  InvalidateRect(nullptr, TRUE);
}

void CHyperLink::OnLButtonDown(UINT, CPoint) {
  if (m_dwOptions & LINKOPT_FOCUS_ON_PRESS) SetFocus();
  if (m_dwOptions & LINKOPT_FOLLOW_ON_PRESS) FollowLink();
  m_bActive = TRUE;
}

void CHyperLink::OnLButtonUp(UINT, CPoint) {
  if (m_bActive && !(m_dwOptions & LINKOPT_FOLLOW_ON_PRESS)) FollowLink();
}

void CHyperLink::OnSetFocus(CWnd*) {
  m_bActive = TRUE;
  InvalidateRect(nullptr, TRUE);
}

void CHyperLink::OnKillFocus(CWnd*) {
  m_bHot = FALSE;
  m_bActive = FALSE;
  InvalidateRect(nullptr, TRUE);
}

void CHyperLink::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_SPACE) {
    FollowLink();
    return;
  }
  CStatic::OnKeyDown(nChar, nRepCnt, nFlags);
}

LRESULT CHyperLink::OnNcHitTest(CPoint) {
  // A plain static lets the pointer through; the link wants its mouse messages.
  return HTCLIENT;
}

void CHyperLink::FollowLink() {
  int result = LaunchLink(m_strLink, SW_SHOW);
  if (result > 32) {
    m_bLinkVisited = TRUE;
    InvalidateRect(nullptr, TRUE);
    return;
  }
  ::MessageBeep(MB_ICONEXCLAMATION);
  ReportLaunchError(result);
}
