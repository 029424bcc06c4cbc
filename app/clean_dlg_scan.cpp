// The main dialog's part of a scan run: Scan starts the run's thread, which the scan run
// (scan/) carries out, and a timer that shows the file under examination at a pace a person
// can follow; Exit during a run waits for the thread to let go of the dialog.
#include "app/clean_dlg.h"
#include "scan/replacement_record.h"
#include "shell/shell_restart.h"

ScanServices CCleanDlg::ScanRunServices() {
  return {RealEngines(), RestartShell, NewReplacementRecord};
}

void CCleanDlg::OnOK() {
  // Scan, or Enter: never a second run while one is under way; never the base OnOK, which
  // would close the dialog.
  if (IsScanRunning()) return;
  SetScanButtons(FALSE);
  m_bScanRunning = 1;
  SetTimer(IDT_STATUS_LINE, kStatusLineIntervalMs);
  if (AfxBeginThread(ScanThreadProc, this, THREAD_PRIORITY_NORMAL, 0, 0, nullptr) == nullptr) {
    KillTimer(IDT_STATUS_LINE);
    m_bScanRunning = 0;
    SetScanButtons(TRUE);
  }
}

UINT ScanThreadProc(LPVOID pParam) {
  CCleanDlg* pDlg = static_cast<CCleanDlg*>(pParam);
  const UINT result = pDlg->m_scan.Run(pDlg->m_szTargetPath, pDlg->m_nPlatform);
  // The last touch of the dialog: once this is seen, the dialog may go.
  pDlg->m_bScanRunning = 0;
  return result;
}

void CCleanDlg::ScanDirectory(char* path) { m_scan.ScanDirectory(path); }

void CCleanDlg::ScanFile(const char* path) { m_scan.ScanFile(path); }

int CCleanDlg::ScheduleCleanAtRestart(const char* path, VirusVariant variant) {
  return m_scan.ScheduleCleanAtRestart(path, variant);
}

LRESULT CCleanDlg::OnScanButtons(WPARAM wParam, LPARAM) {
  SetScanButtons(wParam != 0 ? TRUE : FALSE);
  return 0;
}

void CCleanDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != IDT_STATUS_LINE) return;
  // The run's own texts ("Scan files", "System scan complete") go to the status line at once
  // and clear the path, so a path taken here never stands over them.
  char path[MAX_PATH];
  if (m_examinedPath.TakeNew(path)) m_stStatus.SetWindowText(path);
  if (!IsScanRunning()) KillTimer(IDT_STATUS_LINE);
}

void CCleanDlg::SetScanButtons(BOOL bEnable) {
  CWndRef select = GetDlgItem(IDC_SELECT_TARGET);
  if (!bEnable) {
    // A disabled control keeps no focus, and with none Escape reaches nothing: the list,
    // which stays enabled, takes it over.
    HWND hWndFocus = ::GetFocus();
    if (hWndFocus == m_btnScan.m_hWnd || hWndFocus == select.GetSafeHwnd()) {
      SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_lcResults.m_hWnd), TRUE);
    }
  }
  m_btnScan.EnableWindow(bEnable);
  select->EnableWindow(bEnable);
  if (bEnable && ::GetActiveWindow() == m_hWnd) {
    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_btnScan.m_hWnd), TRUE);
  }
}

void CCleanDlg::WaitForScanToStop() {
  // The run's thread sends its control changes and waits for them to be carried out here,
  // so this wait must go on carrying them out; input stays queued meanwhile.
  while (IsScanRunning()) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
    MSG msg;
    ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
  }
}
