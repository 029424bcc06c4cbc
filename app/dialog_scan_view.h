// The main dialog as the scan run sees it: the status line, the results list, the count of
// findings, the two buttons and the closing message. Every control change is a message sent
// to the dialog's thread, which carries it out while the run's thread waits; only the path of
// each file is left for the dialog to show at its own pace (CExaminedPath).
#pragma once

#include "scan/scan_view.h"

class CCleanDlg;

class CDialogScanView : public CScanView {
 public:
  explicit CDialogScanView(CCleanDlg& dlg) : m_dlg(dlg) {}

  void BeginRun() override;
  void ShowStatus(const char* text) override;
  void ShowFile(const char* path) override;
  void AddRow(const char* path, const char* status) override;
  void CountFinding() override;
  int Findings() const override;
  void EnableScanButtons(bool enable) override;
  void ShowClosingMessage(const char* text) override;

 private:
  CCleanDlg& m_dlg;
};
