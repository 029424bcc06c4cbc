/*
 * Measures text and pairs each GDI acquisition with its release: constructors obtain the paint or
 * client context from the window's handle, destructors give it back, and CFont replaces or frees
 * its font.
 */
#include "framework/gdi.h"

#include "framework/wnd.h"

CSize CDC::GetTextExtent(const char* lpszString, int nCount) const {
  SIZE size = {0, 0};
  ::GetTextExtentPoint32A(m_hDC, lpszString, nCount, &size);
  return CSize(size.cx, size.cy);
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd) { m_hDC = ::BeginPaint(m_hWnd, &m_ps); }

CPaintDC::~CPaintDC() { ::EndPaint(m_hWnd, &m_ps); }

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd) { m_hDC = ::GetDC(m_hWnd); }

CClientDC::~CClientDC() {
  if (m_hDC) ::ReleaseDC(m_hWnd, m_hDC);
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) {
  DeleteObject();
  m_hObject = ::CreateFontIndirectA(lpLogFont);
  return m_hObject != nullptr;
}

int CFont::GetLogFont(LOGFONT* pLogFont) const {
  return ::GetObjectA(m_hObject, sizeof(LOGFONT), pLogFont);
}

BOOL CFont::DeleteObject() {
  // An empty object returns FALSE; clearing the handle below makes a second call, or the
  // destructor after an explicit call, do nothing.
  if (!m_hObject) return FALSE;
  BOOL ok = ::DeleteObject(m_hObject);
  m_hObject = nullptr;
  return ok;
}
