// CDialog: a dialog built from a template, run modally by DoModal (modal_loop.cpp) or shown
// modeless by Create; its messages reach its map through one dialog procedure (dialog_proc.cpp).
// CDataExchange with DDX_Control and DDX_Text binds members to the template's controls.
#pragma once

#include "framework/wnd.h"

class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
      : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
  // The control's window; marks the exchange failed when the dialog has no such control.
  HWND PrepareCtrl(int nIDC);
  void Fail() { m_bFailed = TRUE; }

  BOOL m_bSaveAndValidate;  // TRUE: controls -> members; FALSE: members -> controls
  CWnd* m_pDlgWnd;
  BOOL m_bFailed = FALSE;
};

// Attaches rControl to control nIDC by subclassing (which runs its PreSubclassWindow), once:
// a control object that is already attached is left as it is.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// Moves text between control nIDC and value, in the exchange's direction.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);

class CDialog : public CWnd {
 public:
  // A dialog on resource template nIDTemplate of the application's module.
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  explicit CDialog(const char* lpszTemplateName, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // Runs the dialog modally: disables the owner (the parent given, else the application's main
  // window), shows the dialog and runs its message loop until EndDialog. Returns EndDialog's
  // value, or -1 when the dialog could not be created.
  virtual INT_PTR DoModal();
  // Ends a modal dialog with nResult as DoModal's value (the window goes when DoModal returns).
  void EndDialog(int nResult);

  // A dialog from a template in memory (tests, generated dialogs); call before DoModal.
  BOOL InitModalIndirect(const DLGTEMPLATE* lpDialogTemplate, CWnd* pParentWnd = nullptr);
  // Modeless: creates and returns; DestroyWindow ends it.
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  BOOL CreateIndirect(const DLGTEMPLATE* lpDialogTemplate, CWnd* pParentWnd = nullptr);

  // Runs DoDataExchange in the given direction; FALSE when an exchange failed.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  // Runs UpdateData(FALSE); TRUE lets the system give the focus to the first control.
  virtual BOOL OnInitDialog();
  virtual void DoDataExchange(CDataExchange* pDX);
  // IDOK: UpdateData(TRUE), then EndDialog(IDOK).  IDCANCEL: EndDialog(IDCANCEL).
  virtual void OnOK();
  virtual void OnCancel();

  // IsDialogMessage: the dialog's keyboard navigation (Tab, Enter, Escape, mnemonics), after
  // moving the default frame to where the focus is (default_button.cpp).
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Default processing of a dialog is the dialog manager's (DefDlgProc).
  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // IDOK and IDCANCEL go to OnOK and OnCancel; other commands go on to the application's map.
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 protected:
  CDialog();  // for a dialog given its template later (InitModalIndirect)

 private:
  static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
  HWND CreateDialogWindow(HWND hWndOwner);
  INT_PTR RunModalLoop();
  // Gives the focused push button the default frame, or, with the focus on another control,
  // the default button; once per change of focus.
  void FollowFocusWithDefaultFrame();

  const char* m_lpszTemplateName = nullptr;
  const DLGTEMPLATE* m_lpDialogTemplate = nullptr;
  CWnd* m_pParentWnd = nullptr;

  BOOL m_bEndModal = FALSE;
  int m_nModalResult = -1;
  HWND m_hWndFramedFocus = nullptr;  // the focus that the default frame was last fitted to

  // Default(): the message that the dialog procedure must hand back to the dialog manager
  // unprocessed once, because DefDlgProc calls the dialog procedure first.
  BOOL m_bDefaultPending = FALSE;
  UINT m_nDefaultMessage = 0;
};
