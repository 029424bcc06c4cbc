#include "framework/win_app.h"

#include <windows.h>
#include <commctrl.h>  // after windows.h

namespace {
CWinApp* g_pApp = nullptr;

// The module's file name without folder and extension: the title when none is given.
CString ModuleBaseName() {
  char path[MAX_PATH + 1] = "";
  DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  path[length < MAX_PATH ? length : MAX_PATH] = '\0';
  char* name = path;
  for (char* p = path; *p; ++p) {
    if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
  }
  char* dot = nullptr;
  for (char* p = name; *p; ++p) {
    if (*p == '.') dot = p;
  }
  if (dot != nullptr) *dot = '\0';
  return CString(name);
}
}  // namespace

// Registers the list view and tooltip classes; the dialogs' templates name them.
// InitCommonControlsEx came with version 4.70 of the common controls; Windows 95 and NT 4.0
// ship 4.00, which has only InitCommonControls, so the newer one is looked up at run time.
void AfxInitCommonControls() {
  static bool done = false;
  if (done) return;
  typedef BOOL(WINAPI * PFN_INITCOMMONCONTROLSEX)(const INITCOMMONCONTROLSEX*);
  // InitCommonControls is imported, so the library is loaded already.
  HMODULE hComctl = ::GetModuleHandleA("comctl32.dll");
  PFN_INITCOMMONCONTROLSEX pfnInitEx =
      hComctl != nullptr ? reinterpret_cast<PFN_INITCOMMONCONTROLSEX>(reinterpret_cast<void*>(
                               ::GetProcAddress(hComctl, "InitCommonControlsEx")))
                         : nullptr;
  INITCOMMONCONTROLSEX icc = {sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  if (pfnInitEx == nullptr || !pfnInitEx(&icc)) ::InitCommonControls();
  done = true;
}

CWinApp::CWinApp(const char* lpszAppName) : m_hInstance(::GetModuleHandleA(nullptr)) {
  g_pApp = this;
  if (lpszAppName != nullptr) {
    m_strAppName = lpszAppName;
  } else if (!m_strAppName.LoadString(AFX_IDS_APP_TITLE)) {
    m_strAppName = ModuleBaseName();
  }
  m_pszAppName = m_strAppName;
}

CWinApp::~CWinApp() {
  if (g_pApp == this) g_pApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run() {
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return ExitInstance();
}

int CWinApp::ExitInstance() { return 0; }

void CWinApp::OnHelp() {}

HICON CWinApp::LoadIcon(UINT nIDResource) const {
  return ::LoadIconA(m_hInstance, MAKEINTRESOURCEA(nIDResource));
}

CWinApp* AfxGetApp() { return g_pApp; }

HINSTANCE AfxGetInstanceHandle() {
  return g_pApp != nullptr ? g_pApp->m_hInstance : ::GetModuleHandleA(nullptr);
}

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

void AfxEnableControlContainer() { AfxInitCommonControls(); }

int AfxMessageBox(const char* lpszText, UINT nType, UINT) {
  HWND hWndOwner = ::GetActiveWindow();
  if (hWndOwner == nullptr && g_pApp != nullptr && g_pApp->m_pMainWnd != nullptr) {
    hWndOwner = g_pApp->m_pMainWnd->m_hWnd;
  }
  return ::MessageBoxA(hWndOwner, lpszText, g_pApp != nullptr ? g_pApp->m_pszAppName : "", nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  CString text;
  text.LoadString(nIDPrompt);
  return AfxMessageBox(text, nType, nIDHelp);
}

// The program's entry point, here beside the application object so that linking the object
// brings it along. It constructs nothing: the program defines the one global application
// object, whose InitInstance runs the user interface.
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
  CWinApp* pApp = AfxGetApp();
  if (pApp == nullptr) return -1;
  pApp->m_hInstance = hInstance;
  AfxInitCommonControls();
  if (!pApp->InitInstance()) return pApp->ExitInstance();
  return pApp->Run();
}
