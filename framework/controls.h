// The control classes that the dialogs bind with DDX_Control.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "framework/wnd.h"

class CStatic : public CWnd {};

class CButton : public CWnd {};

// A list view ("SysListView32") in report view.
class CListCtrl : public CWnd {
 public:
  // Adds column nCol; nSubItem -1 leaves the subitem index unset. Returns its index or -1.
  int InsertColumn(int nCol, const char* lpszColumnHeading, int nFormat = LVCFMT_LEFT,
                   int nWidth = -1, int nSubItem = -1);
  // Inserts a row at nItem; returns its index or -1.
  int InsertItem(int nItem, const char* lpszItem);
  int InsertItem(UINT nMask, int nItem, const char* lpszItem, UINT nState, UINT nStateMask,
                 int nImage, LPARAM lParam);
  BOOL SetItemText(int nItem, int nSubItem, const char* lpszText);

  int GetItemCount() const;
  CString GetItemText(int nItem, int nSubItem) const;
  int GetColumnWidth(int nCol) const;
  BOOL GetColumn(int nCol, LVCOLUMN* pColumn) const;
  CString GetColumnText(int nCol) const;  // the column's heading, empty if none
};

// A tooltip window; one per object, destroyed with it.
class CToolTipCtrl : public CWnd {
 public:
  ~CToolTipCtrl() override;
  // A popup tooltip owned by pParentWnd, with dwStyle added to WS_POPUP.
  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
  // Registers tool nIDTool: the area lpRectTool of pWnd's client area (all of it when null),
  // showing lpszText.
  BOOL AddTool(CWnd* pWnd, const char* lpszText, LPCRECT lpRectTool = nullptr,
               UINT_PTR nIDTool = 0);
  // Lets the tooltip see a mouse message for one of its tools.
  void RelayEvent(MSG* pMsg);
  void GetText(CString& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
  int GetToolCount() const;
};
