// CAboutDlg: the About box, opened from the main dialog's system menu. A new box, with a new
// (unvisited) link, is made for every opening.
#pragma once

#include "app/hyperlink/hyperlink.h"
#include "framework/framework.h"
#include "res/resource.h"

class CAboutDlg : public CDialog {
 public:
  CAboutDlg();
  ~CAboutDlg() override;

  enum { IDD = IDD_ABOUTBOX };

  CHyperLink m_linkWeb;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

  DECLARE_MESSAGE_MAP()
};
