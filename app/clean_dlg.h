// CCleanDlg: the main dialog. The user picks a folder (Select Target), starts a scan (Scan),
// follows the status line, reads the findings in the results list and leaves (Exit). The scan
// itself runs on a worker thread that reads and writes the members marked below.
#pragma once

#include <atomic>

#include "app/dialog_scan_view.h"
#include "app/examined_path.h"
#include "app/hyperlink/hyperlink.h"
#include "framework/framework.h"
#include "res/resource.h"
#include "scan/platform_family.h"
#include "scan/scan_run.h"

// Sent by the scan run's thread: enable (wParam TRUE) or disable Scan and Select Target.
constexpr UINT WM_SCAN_BUTTONS = WM_APP + 0x51;

// During a run the status line shows the file under examination at most this often: ten
// paths a second are already more than anyone reads, and every change costs a repaint (under
// Wine more than the check of a small file).
constexpr UINT kStatusLineIntervalMs = 100;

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
  CString m_strStatus;       // the file under examination (worker thread)
  std::atomic<int> m_bStop;  // raised by a confirmed Exit on this thread, read by the worker
  HICON m_hIcon;

  // The scan run (scan/); these members hand each step to it.
  void ScanDirectory(char* path);
  void ScanFile(const char* path);
  int ScheduleCleanAtRestart(const char* path, VirusVariant variant);
  // True from the press of Scan until the run's thread has left the dialog alone for good.
  bool IsScanRunning() const { return m_bScanRunning.load() != 0; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnSelectTarget();
  LRESULT OnScanButtons(WPARAM wParam, LPARAM lParam);
  void OnTimer(UINT_PTR nIDEvent);

  DECLARE_MESSAGE_MAP()

 private:
  friend UINT ScanThreadProc(LPVOID pParam);
  friend class CDialogScanView;

  // Scan and Select Target; the focus never stays on a disabled button, and goes back to Scan
  // when they are enabled again. User-interface thread only.
  void SetScanButtons(BOOL bEnable);
  static ScanServices ScanRunServices();
  // Waits, answering the run thread's messages, until the run has let go of the dialog.
  void WaitForScanToStop();

  enum { IDT_STATUS_LINE = 1 };  // the timer that shows the file under examination

  // Written by the run's thread for every file, shown from here by IDT_STATUS_LINE.
  CExaminedPath m_examinedPath;
  CDialogScanView m_scanView;
  CScanRun m_scan;
  std::atomic<int> m_bScanRunning;
};

// The scan run's thread: the dialog is the parameter. Returns 1.
UINT ScanThreadProc(LPVOID pParam);

// The one main dialog, set by the worker at the start of each run.
extern CCleanDlg* g_pMainDlg;
