#include "app/dialog_scan_view.h"

#include "app/clean_dlg.h"
#include "scan/result_rows.h"

void CDialogScanView::BeginRun() {
  m_dlg.m_nItem = 0;
  m_dlg.m_nFound = 0;
  g_pMainDlg = &m_dlg;
}

void CDialogScanView::ShowStatus(const char* text) {
  m_dlg.m_examinedPath.Clear();
  m_dlg.m_stStatus.SetWindowText(text);
}

// No message: the dialog's timer shows the newest path, so the run never waits for a repaint.
void CDialogScanView::ShowFile(const char* path) {
  g_pMainDlg->m_strStatus = path;
  g_pMainDlg->m_examinedPath.Set(path);
}

// Insert at the row index (always 0), then set the status of the row just inserted: every
// new row stands on top.
void CDialogScanView::AddRow(const char* path, const char* status) {
  CCleanDlg* pDlg = g_pMainDlg;
  pDlg->m_lcResults.InsertItem(LVIF_TEXT, pDlg->m_nItem, path, 0, 0, 0, 0);
  pDlg->m_lcResults.SetItemText(pDlg->m_nItem, 1, status);
}

void CDialogScanView::CountFinding() { ++g_pMainDlg->m_nFound; }

int CDialogScanView::Findings() const { return m_dlg.m_nFound; }

void CDialogScanView::EnableScanButtons(bool enable) {
  m_dlg.SendMessage(WM_SCAN_BUTTONS, enable ? TRUE : FALSE, 0);
}

void CDialogScanView::ShowClosingMessage(const char* text) {
  g_pMainDlg->MessageBox(text, kClosingCaption, MB_ICONINFORMATION);
}
