/*
 * Drives list views and tooltips by window messages: most methods fill a common controls structure
 * on the stack, send its address with SendMessage and cast the reply to the return type. The
 * control's window must exist before these calls; a tooltip gets its own from Create, which
 * therefore comes before AddTool. Text passed in goes through const_cast because the same
 * structures also serve for reading text back, when the control writes to the buffer they point
 * to.
 */
#include "framework/controls.h"

#include <vector>

int CListCtrl::InsertColumn(int nCol, const char* lpszColumnHeading, int nFormat, int nWidth,
                            int nSubItem) {
  LVCOLUMNA column = {};
  column.mask = LVCF_FMT | LVCF_TEXT;
  column.fmt = nFormat;
  column.pszText = const_cast<char*>(lpszColumnHeading);
  // With -1 the mask bit stays clear, so the control ignores cx and does not take it for a width
  // of 0.
  if (nWidth != -1) {
    column.mask |= LVCF_WIDTH;
    column.cx = nWidth;
  }
  if (nSubItem != -1) {
    column.mask |= LVCF_SUBITEM;
    column.iSubItem = nSubItem;
  }
  return static_cast<int>(
      SendMessage(LVM_INSERTCOLUMNA, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(&column)));
}

int CListCtrl::InsertItem(int nItem, const char* lpszItem) {
  // LVIF_TEXT alone marks the text as valid; the control ignores the zeros for state, image and
  // lParam.
  return InsertItem(LVIF_TEXT, nItem, lpszItem, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, const char* lpszItem, UINT nState, UINT nStateMask,
                          int nImage, LPARAM lParam) {
  LVITEMA item = {};
  item.mask = nMask;
  item.iItem = nItem;
  item.state = nState;
  item.stateMask = nStateMask;
  item.pszText = const_cast<char*>(lpszItem);
  item.iImage = nImage;
  item.lParam = lParam;
  return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, const char* lpszText) {
  LVITEMA item = {};
  // The row travels in wParam and this message needs no mask, so iItem and mask stay 0.
  item.iSubItem = nSubItem;
  item.pszText = const_cast<char*>(lpszText);
  return static_cast<BOOL>(
      SendMessage(LVM_SETITEMTEXTA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
}

int CListCtrl::GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
  // The list copies at most the buffer's size; grow until the text is shorter than that.
  for (int size = 512; size <= 65536; size *= 4) {
    std::vector<char> buffer(static_cast<size_t>(size), '\0');
    LVITEMA item = {};
    item.iSubItem = nSubItem;
    item.pszText = buffer.data();
    item.cchTextMax = size;
    int length = static_cast<int>(
        SendMessage(LVM_GETITEMTEXTA, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(&item)));
    // The length excludes the terminator, so 511 from a buffer of 512 may be a cut text and leads
    // to a retry with 2048, then 8192 and 32768.
    if (length < size - 1) return CString(buffer.data());
  }
  // A text that fills even the 32768-byte buffer gives an empty string, not a cut one.
  return CString();
}

int CListCtrl::GetColumnWidth(int nCol) const {
  return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nCol)));
}

BOOL CListCtrl::GetColumn(int nCol, LVCOLUMN* pColumn) const {
  return static_cast<BOOL>(
      SendMessage(LVM_GETCOLUMNA, static_cast<WPARAM>(nCol), reinterpret_cast<LPARAM>(pColumn)));
}

CString CListCtrl::GetColumnText(int nCol) const {
  char buffer[260] = "";
  LVCOLUMNA column = {};
  column.mask = LVCF_TEXT;
  column.pszText = buffer;
  // Holds 259 characters and the terminator; a longer heading comes back cut.
  column.cchTextMax = sizeof buffer;
  if (!GetColumn(nCol, &column)) return CString();
  return CString(buffer);
}

CToolTipCtrl::~CToolTipCtrl() {
  // The owner's destruction may already have taken the tooltip window with it.
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  // Cleared before CWnd's destructor runs, so the base does not see a handle whose window is gone.
  m_hWnd = nullptr;
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle) {
  m_hWnd = ::CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, nullptr,
                             ::GetModuleHandleA(nullptr), nullptr);
  return m_hWnd != nullptr;
}

namespace {
// The tool description that every version of the common controls accepts: the first one,
// without the lParam that version 4.70 added (Windows 95 and NT 4.0 ship 4.00).
TOOLINFOA MakeToolInfo(CWnd* pWnd, UINT_PTR nIDTool) {
  TOOLINFOA info = {};
  info.cbSize = TTTOOLINFOA_V1_SIZE;
  // The control identifies a tool by hwnd and uId together, so a later query must give the same
  // pair that registered it.
  info.hwnd = pWnd != nullptr ? pWnd->m_hWnd : nullptr;
  info.uId = nIDTool;
  return info;
}
}  // namespace

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, const char* lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool) {
  TOOLINFOA info = MakeToolInfo(pWnd, nIDTool);
  if (lpRectTool != nullptr) {
    // The rectangle is in pWnd's client coordinates.
    info.rect = *lpRectTool;
  } else {
    // TTF_IDISHWND makes uId a window handle, so the tool is the whole window and nIDTool is not
    // used.
    info.uFlags = TTF_IDISHWND;
    info.uId = reinterpret_cast<UINT_PTR>(info.hwnd);
  }
  // Matters when lpszText is a string resource identifier, which the control then loads from this
  // module.
  info.hinst = ::GetModuleHandleA(nullptr);
  info.lpszText = const_cast<char*>(lpszText);
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)));
}

// AddTool does not set TTF_SUBCLASS, so the tooltip learns of mouse movement from the messages
// passed here.
void CToolTipCtrl::RelayEvent(MSG* pMsg) {
  SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(pMsg));
}

void CToolTipCtrl::GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool) const {
  // Starts empty, so str becomes empty when the control writes nothing.
  char buffer[1024] = "";
  TOOLINFOA info = MakeToolInfo(pWnd, nIDTool);
  info.lpszText = buffer;
  SendMessage(TTM_GETTEXTA, sizeof buffer, reinterpret_cast<LPARAM>(&info));
  str = buffer;
}

int CToolTipCtrl::GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
