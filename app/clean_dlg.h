// CCleanDlg: the main dialog. The user picks a folder (Select Target), starts a scan (Scan),
// follows the status line, reads the findings in the results list and leaves (Exit). The scan
// itself runs on a worker thread that reads and writes the members marked below.
#pragma once

#include <atomic>

#include "app/hyperlink/hyperlink.h"
#include "framework/framework.h"
#include "res/resource.h"

// Platform family, set once when the dialog starts.
enum : short {
  PLATFORM_OTHER = 0,
  PLATFORM_WIN9X = 1,  // Windows 95/98/Me
  PLATFORM_NT = 2,     // Windows NT family
};

class CCleanDlg : public CDialog {
 public:
  explicit CCleanDlg(CWnd* pParent = nullptr);
  ~CCleanDlg() override;

  enum { IDD = IDD_MAIN_DIALOG };

  // The folder to scan, set by Select Target; the walk may strip one trailing backslash.
  char m_szTargetPath[1040];
  int m_nFound;       // findings of the current run (worker thread)
  short m_nPlatform;  // PLATFORM_*
  int m_nItem;        // row index of every insertion and status write: always 0 (worker thread)
  CHyperLink m_linkWeb;
  CStatic m_stStatus;
  CButton m_btnExit;
  CButton m_btnScan;
  CListCtrl m_lcResults;
  CString m_strStatus;         // the file under examination (worker thread)
  std::atomic<int> m_bStop;    // raised by a confirmed Exit on this thread, read by the worker
  HICON m_hIcon;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnSelectTarget();

  DECLARE_MESSAGE_MAP()
};

// The one main dialog, set by the worker at the start of each run.
extern CCleanDlg* g_pMainDlg;
