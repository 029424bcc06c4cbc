// CDialog's construction, creation, data exchange and its OK and Cancel commands.
#include "framework/dialog.h"

#include "framework/win_app.h"

CDialog::CDialog() = default;

// MAKEINTRESOURCEA stores the number in the pointer itself, so m_lpszTemplateName may be an
// identifier and must not be read as text.
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)), m_pParentWnd(pParentWnd) {}

// Only the pointer is kept, so the name must stay valid until the window is created.
CDialog::CDialog(const char* lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
  // A window still open (a modeless dialog never destroyed) must not call into a dead object.
  if (m_hWnd != nullptr) {
    // The object lets go of the window before destroying it, so messages sent during DestroyWindow
    // find no object in the user data.
    HWND hWnd = m_hWnd;
    ::SetWindowLongPtrA(hWnd, GWLP_USERDATA, 0);
    DetachObject();
    m_hWnd = nullptr;
    ::DestroyWindow(hWnd);
  }
}

BOOL CDialog::InitModalIndirect(const DLGTEMPLATE* lpDialogTemplate, CWnd* pParentWnd) {
  // The template is not copied; its memory must last until the dialog is created.
  m_lpDialogTemplate = lpDialogTemplate;
  m_lpszTemplateName = nullptr;
  m_pParentWnd = pParentWnd;
  return lpDialogTemplate != nullptr;
}

HWND CDialog::CreateDialogWindow(HWND hWndOwner) {
  AfxInitCommonControls();
  // Windows may reuse handles, so a value left from an earlier window could make the new focus
  // look already handled.
  m_hWndFramedFocus = nullptr;
  HINSTANCE hInstance = AfxGetResourceHandle();
  LPARAM self = reinterpret_cast<LPARAM>(this);
  // The dialog procedure attaches the window to this object on WM_INITDIALOG.
  if (m_lpDialogTemplate != nullptr) {
    return ::CreateDialogIndirectParamA(hInstance, m_lpDialogTemplate, hWndOwner,
                                        &CDialog::DialogProc, self);
  }
  if (m_lpszTemplateName == nullptr) return nullptr;
  return ::CreateDialogParamA(hInstance, m_lpszTemplateName, hWndOwner, &CDialog::DialogProc, self);
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  m_lpszTemplateName = MAKEINTRESOURCEA(nIDTemplate);
  // CreateDialogWindow prefers a template in memory, so one left from an earlier call would
  // override the resource.
  m_lpDialogTemplate = nullptr;
  m_pParentWnd = pParentWnd;
  return CreateDialogWindow(pParentWnd ? pParentWnd->m_hWnd : nullptr) != nullptr;
}

BOOL CDialog::CreateIndirect(const DLGTEMPLATE* lpDialogTemplate, CWnd* pParentWnd) {
  // A null template needs no check here: it leaves both template members null, and
  // CreateDialogWindow then returns null.
  InitModalIndirect(lpDialogTemplate, pParentWnd);
  return CreateDialogWindow(pParentWnd ? pParentWnd->m_hWnd : nullptr) != nullptr;
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  DoDataExchange(&dx);
  return !dx.m_bFailed;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
  // A failed exchange leaves the dialog open.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // BN_CLICKED is 0, the code that also comes with the commands IsDialogMessage sends for Enter
  // and Escape, so keys and buttons both lead here.
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    if (LOWORD(wParam) == IDOK) {
      OnOK();
      *pResult = 0;
      return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {
      OnCancel();
      *pResult = 0;
      return TRUE;
    }
  }
  // Commands that the dialog does not take go on to the application's map (e.g. ID_HELP).
  if (message == WM_COMMAND) {
    CWinApp* pApp = AfxGetApp();
    // A command that the application handles ends here and does not reach CWnd::OnWndMsg.
    if (pApp != nullptr && pApp->OnWndMsg(message, wParam, lParam, pResult)) return TRUE;
  }
  return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}
