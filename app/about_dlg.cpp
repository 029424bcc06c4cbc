/*
 * Turns the About box's static text into a clickable link.
 */
#include "app/about_dlg.h"

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialog(IDD) {}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // No target is set beforehand, so the link takes the control's text.
  DDX_Control(pDX, IDC_WEBLINK, m_linkWeb);
}
