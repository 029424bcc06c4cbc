#include "app/clean_dlg.h"

#include <windows.h>
#include <shlobj.h>

#include <cstring>

#include "app/about_dlg.h"

CCleanDlg* g_pMainDlg = nullptr;

BEGIN_MESSAGE_MAP(CCleanDlg, CDialog)
  // void OnSysCommand(UINT nID, LPARAM lParam)
  ON_WM_SYSCOMMAND()
  // void OnPaint()
  ON_WM_PAINT()
  // HCURSOR OnQueryDragIcon()
  ON_WM_QUERYDRAGICON()
  // void OnSelectTarget()
  ON_BN_CLICKED(IDC_SELECT_TARGET, OnSelectTarget)
  // LRESULT OnScanButtons(WPARAM wParam, LPARAM lParam)
  ON_MESSAGE(WM_SCAN_BUTTONS, OnScanButtons)
  // void OnTimer(UINT_PTR nIDEvent)
  ON_WM_TIMER()
END_MESSAGE_MAP()

CCleanDlg::CCleanDlg(CWnd* pParent)
    : CDialog(IDD, pParent),
      m_bStop(0),
      m_scanView(*this),
      m_scan(m_scanView, m_bStop, ScanRunServices()),
      m_bScanRunning(0) {
  std::memset(m_szTargetPath, 0, sizeof m_szTargetPath);
  m_strStatus = "";
  m_hIcon = ::LoadIconA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
  m_nItem = 0;
  m_nFound = 0;
  m_nPlatform = PLATFORM_OTHER;  // set for real in OnInitDialog
}

CCleanDlg::~CCleanDlg() {
  // Whatever ended the dialog, the run's thread must be done with it before it goes.
  m_bStop = 1;
  WaitForScanToStop();
  if (g_pMainDlg == this) g_pMainDlg = nullptr;
}

void CCleanDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_WEBLINK, m_linkWeb);
  DDX_Control(pDX, IDC_STATUS, m_stStatus);
  DDX_Control(pDX, IDCANCEL, m_btnExit);
  DDX_Control(pDX, IDOK, m_btnScan);
  DDX_Control(pDX, IDC_RESULTS, m_lcResults);
  DDX_Text(pDX, IDC_STATUS, m_strStatus);
}

BOOL CCleanDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  // The About item goes at the end of the system menu; OnSysCommand opens the box.
  if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
    CString strAboutMenu;
    strAboutMenu.LoadString(IDS_ABOUTBOX);
    if (!strAboutMenu.IsEmpty()) {
      pSysMenu->AppendMenu(MF_SEPARATOR);
      pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
    }
  }

  SetIcon(m_hIcon, FALSE);
  SetIcon(m_hIcon, TRUE);

  m_lcResults.InsertColumn(0, "Files", LVCFMT_LEFT, 300);
  m_lcResults.InsertColumn(1, "Status", LVCFMT_LEFT, 140);

  // The deferred cleaning records replacements differently on the two families.
  m_nPlatform = RunningPlatformFamily();

  m_stStatus.SetWindowText("Press Scan button to start scan");
  return TRUE;
}

void CCleanDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  // The low four bits of a system command are the system's own; the whole block is ours.
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg dlgAbout;
    dlgAbout.DoModal();
  } else {
    CDialog::OnSysCommand(nID, lParam);
  }
}

void CCleanDlg::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  int cxIcon = GetSystemMetrics(SM_CXICON);
  int cyIcon = GetSystemMetrics(SM_CYICON);
  CRect rect;
  GetClientRect(&rect);
  int x = (rect.Width() - cxIcon + 1) / 2;
  int y = (rect.Height() - cyIcon + 1) / 2;
  dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CCleanDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CCleanDlg::OnSelectTarget() {
  // One buffer is the browser's title and receives the chosen item's display name (unused).
  char szTitle[MAX_PATH] = "Select Directory";
  BROWSEINFOA bi = {};
  bi.hwndOwner = m_hWnd;
  bi.pidlRoot = nullptr;
  bi.pszDisplayName = szTitle;
  bi.lpszTitle = szTitle;
  bi.ulFlags = BIF_EDITBOX;
  LPITEMIDLIST pidl = SHBrowseForFolderA(&bi);
  if (pidl == nullptr) return;  // cancelled

  char szPath[MAX_PATH] = "";
  if (!SHGetPathFromIDListA(pidl, szPath)) szPath[0] = '\0';  // no file-system path
  CoTaskMemFree(pidl);

  // A drive root ("C:\") is the shortest folder accepted.
  if (std::strlen(szPath) >= 3) {
    std::strncpy(m_szTargetPath, szPath, sizeof m_szTargetPath);
    GetDlgItem(IDOK)->EnableWindow(TRUE);
  }
}

void CCleanDlg::OnCancel() {
  if (MessageBox("Are you sure you want to exit ?", "Information", MB_YESNO | MB_ICONEXCLAMATION) ==
      IDYES) {
    m_bStop = 1;
    // The file under examination is finished first; the run then ends without a word.
    WaitForScanToStop();
    CDialog::OnCancel();
  }
}
