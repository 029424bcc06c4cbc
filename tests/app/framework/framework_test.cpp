// The dialog layer under Wine: message maps, attachment by DDX_Control, reflection of the
// colour query, the modal loop (pre-translation, nested loops, end values), the application
// object's command map, worker threads and the list view wrapper; Enter and the default frame.
#include "framework/framework.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/framework/dialog_template.h"
#include "tests/app/framework/test_dialog.h"

namespace {

// Dialog tests build a template in memory, create a dialog from it and check the counters and
// values that its handlers leave behind. Modeless dialogs come from CreateIndirect, receive
// messages sent directly by the test and are closed with DestroyWindow. Modal dialogs are driven
// from OnStarted, which usually posts messages for the loop that DoModal runs, and the value given
// to EndDialog comes back as the result. The thread tests share a context on the test's stack with
// a worker, so they must see the worker finish before they return.
enum : WORD { IDC_LIST = 1000, IDC_TEXT = 1001, IDC_PUSH = 1003, IDC_PLAIN = 1004 };
// WM_APP + 1 is already WM_TEST_END, which CTestDialog answers with EndDialog, so the numbers here
// start at 2. Two messages with one number would make one map entry hide the other.
const UINT WM_TEST_ECHO = WM_APP + 2;
const UINT WM_TEST_PROBE = WM_APP + 3;
const UINT WM_TEST_DERIVED = WM_APP + 4;
const UINT WM_TEST_ACTION = WM_APP + 5;

// The modeless tests pass WS_VISIBLE because a hidden window gets no WM_PAINT, and some of them
// check painting. The modal tests leave the style out.
DialogTemplate MakeTemplate(DWORD extraStyle = 0) {
  DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | extraStyle, 220, 120,
                   "Framework test");
  t.Add(IDOK, DialogTemplate::kButton, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 160, 7, 50, 14)
      .Add(IDCANCEL, DialogTemplate::kButton, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 160, 24, 50, 14)
      .Add(IDC_PUSH, DialogTemplate::kButton, "Push", BS_PUSHBUTTON | WS_TABSTOP, 160, 41, 50, 14)
      .Add(IDC_TEXT, DialogTemplate::kStatic, "Static", SS_LEFT, 7, 7, 140, 8)
      .Add(IDC_PLAIN, DialogTemplate::kStatic, "Plain", SS_LEFT, 7, 20, 140, 8)
      .AddNamed(IDC_LIST, "SysListView32", "List1", LVS_REPORT | WS_BORDER | WS_TABSTOP, 7, 40, 140,
                70);
  return t;
}

// ---- message maps ----

class CMapDialog : public CTestDialog {
 public:
  using CTestDialog::CTestDialog;
  int m_nPushClicks = 0;
  void OnPush() { ++m_nPushClicks; }
  // The sum uses both parameters, so losing either one on the way shows in the result: 2 and 3
  // must give 5.
  LRESULT OnEcho(WPARAM wParam, LPARAM lParam) { return static_cast<LRESULT>(wParam) + lParam; }
  DECLARE_MESSAGE_MAP()
};

// The second name is the class whose map is searched when this one has no matching entry. It must
// be the direct base, or the entries of a class in between are skipped.
BEGIN_MESSAGE_MAP(CMapDialog, CTestDialog)
  // void OnPush()
  ON_BN_CLICKED(IDC_PUSH, OnPush)
  // LRESULT OnEcho(WPARAM, LPARAM)
  ON_MESSAGE(WM_TEST_ECHO, OnEcho)
END_MESSAGE_MAP()

class CDerivedMapDialog : public CMapDialog {
 public:
  using CMapDialog::CMapDialog;
  // The value differs from 0, which the dialog manager gives for an unmapped message, so a missed
  // entry cannot pass for a handled one.
  LRESULT OnDerived(WPARAM, LPARAM) { return 99; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedMapDialog, CMapDialog)
  // LRESULT OnDerived(WPARAM, LPARAM)
  ON_MESSAGE(WM_TEST_DERIVED, OnDerived)
END_MESSAGE_MAP()

TEST(MessageMap, RoutesEachEntryToItsHandlerAndTheRestToTheBase) {
  DialogTemplate t = MakeTemplate(WS_VISIBLE);
  CDerivedMapDialog dlg(t);
  ASSERT_TRUE(dlg.CreateIndirect(t.get()));
  HWND hPush = ::GetDlgItem(dlg.m_hWnd, IDC_PUSH);

  // WM_COMMAND carries the control's id in the low word of wParam, the notification code in the
  // high word and the control's handle in lParam. ON_BN_CLICKED has to match both words.
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PUSH, BN_CLICKED), reinterpret_cast<LPARAM>(hPush));
  EXPECT_EQ(dlg.m_nPushClicks, 1);
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PUSH, BN_DOUBLECLICKED),
                  reinterpret_cast<LPARAM>(hPush));
  EXPECT_EQ(dlg.m_nPushClicks, 1) << "another notification code is not a click";
  ::SendMessageA(hPush, BM_CLICK, 0, 0);  // the button itself notifies its parent
  PumpPending();
  EXPECT_EQ(dlg.m_nPushClicks, 2);

  // The object is a CDerivedMapDialog, whose own map lacks this message, so the search has to move
  // on to CMapDialog's map.
  EXPECT_EQ(dlg.SendMessage(WM_TEST_ECHO, 2, 3), 5)
      << "a base map's entry, result through the dialog";
  EXPECT_EQ(dlg.SendMessage(WM_TEST_DERIVED), 99);
  EXPECT_EQ(dlg.SendMessage(WM_APP + 40), 0) << "no entry: the dialog manager's default";
  dlg.DestroyWindow();
  EXPECT_EQ(dlg.m_hWnd, nullptr);
}

// A handler that ends with the base's handler: the default processing runs once and does its
// work (here: painting validates the window), without coming back into the handler.
class CPaintDialog : public CTestDialog {
 public:
  using CTestDialog::CTestDialog;
  int m_nPaints = 0;
  void OnPaint() {
    ++m_nPaints;
    // Without this call the update region would stay invalid, and Windows would keep producing
    // WM_PAINT for the window.
    CTestDialog::OnPaint();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintDialog, CTestDialog)
  // void OnPaint()
  ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(MessageMap, DefaultFromAHandlerDoesTheDialogManagersWork) {
  DialogTemplate t = MakeTemplate(WS_VISIBLE);
  CPaintDialog dlg(t);
  ASSERT_TRUE(dlg.CreateIndirect(t.get()));
  ::UpdateWindow(dlg.m_hWnd);
  // Creation leaves the window needing a paint, and the UpdateWindow above gets that done.
  // Clearing the counter afterwards means that the 1 expected below comes from the InvalidateRect
  // alone.
  dlg.m_nPaints = 0;
  ::InvalidateRect(dlg.m_hWnd, nullptr, TRUE);
  ::UpdateWindow(dlg.m_hWnd);
  EXPECT_EQ(dlg.m_nPaints, 1);
  // GetUpdateRect returns FALSE when the update region is empty, so this fails if the handler ran
  // but nothing validated the window.
  EXPECT_FALSE(::GetUpdateRect(dlg.m_hWnd, nullptr, FALSE)) << "the default painting validated it";
  dlg.DestroyWindow();
}

// ---- attachment by DDX_Control, DDX_Text ----

class CProbeStatic : public CStatic {
 public:
  int m_nPreSubclassCalls = 0;
  // Starts as true, the value the test rejects, so a hook that never runs cannot pass by accident.
  bool m_bProcSwappedAtHook = true;
  HWND m_hWndAtHook = nullptr;

  void PreSubclassWindow() override {
    ++m_nPreSubclassCalls;
    m_hWndAtHook = m_hWnd;
    // The flag is taken from the handle map: it is true if the handle already leads to this
    // object. The window procedure itself is not looked at.
    m_bProcSwappedAtHook = CWnd::FromHandlePermanent(m_hWnd) == this;
    CStatic::PreSubclassWindow();
  }
  LRESULT OnProbe(WPARAM, LPARAM) { return 1234; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeStatic, CStatic)
  // LRESULT OnProbe(WPARAM, LPARAM)
  ON_MESSAGE(WM_TEST_PROBE, OnProbe)
END_MESSAGE_MAP()

class CDdxDialog : public CTestDialog {
 public:
  using CTestDialog::CTestDialog;
  CProbeStatic m_stText;
  CString m_strText = "from the member";
  bool m_bBindMissing = false;
  CStatic m_stMissing;

  void DoDataExchange(CDataExchange* pDX) override {
    // The control is attached before its text is exchanged, so the text messages already pass
    // through the subclassed window. The same function serves both directions: UpdateData(FALSE)
    // writes m_strText to the control and UpdateData(TRUE) reads it back.
    DDX_Control(pDX, IDC_TEXT, m_stText);
    DDX_Text(pDX, IDC_TEXT, m_strText);
    // MakeTemplate has no control 999. The flag is off during creation, so the dialog comes up
    // normally and the failure appears in the later UpdateData call that the test checks.
    if (m_bBindMissing) DDX_Control(pDX, 999, m_stMissing);
  }
};

TEST(DataExchange, DdxControlSubclassesOnceAndRunsPreSubclassWindowFirst) {
  DialogTemplate t = MakeTemplate(WS_VISIBLE);
  CDdxDialog dlg(t);
  ASSERT_TRUE(dlg.CreateIndirect(t.get()));
  HWND hText = ::GetDlgItem(dlg.m_hWnd, IDC_TEXT);

  // The test has not called UpdateData yet, so this one attachment was made while CreateIndirect
  // initialised the dialog.
  EXPECT_EQ(dlg.m_stText.m_nPreSubclassCalls, 1);
  EXPECT_EQ(dlg.m_stText.m_hWndAtHook, hText);
  EXPECT_FALSE(dlg.m_stText.m_bProcSwappedAtHook) << "the hook runs before the swap";
  EXPECT_EQ(CWnd::FromHandlePermanent(hText), &dlg.m_stText);
  // The message goes straight to the control's window and not through the dialog, so 1234 can come
  // back only if the window now leads to the object's message map.
  EXPECT_EQ(::SendMessageA(hText, WM_TEST_PROBE, 0, 0), 1234) << "the control's own map";
  char text[64] = "";
  ::GetWindowTextA(hText, text, sizeof text);
  EXPECT_STREQ(text, "from the member") << "DDX_Text towards the control; the static's own "
                                           "processing still answers WM_GETTEXT";

  EXPECT_TRUE(dlg.UpdateData(FALSE));
  EXPECT_EQ(dlg.m_stText.m_nPreSubclassCalls, 1) << "a second exchange does not attach again";

  ::SetWindowTextA(hText, "typed");
  EXPECT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_STREQ(dlg.m_strText, "typed");

  dlg.m_bBindMissing = true;
  EXPECT_FALSE(dlg.UpdateData(FALSE)) << "a control the template lacks fails the exchange";

  dlg.DestroyWindow();
  EXPECT_EQ(dlg.m_stText.m_hWnd, nullptr) << "the object lets go when its window goes";
}

// ---- reflection of WM_CTLCOLORSTATIC ----

class CColourStatic : public CStatic {
 public:
  HBRUSH m_hBrush = nullptr;
  int m_nCalls = 0;
  UINT m_nKind = 0;
  HBRUSH CtlColor(CDC* pDC, UINT nCtlColor) {
    ++m_nCalls;
    m_nKind = nCtlColor;
    // An unusual colour, so that the test can recognise it in the device context and tell it from
    // a default. The brush returned below may be null, which leaves the answer to the dialog
    // manager.
    pDC->SetTextColor(RGB(1, 2, 3));
    return m_hBrush;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColourStatic, CStatic)
  // HBRUSH CtlColor(CDC* pDC, UINT nCtlColor)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class CColourDialog : public CTestDialog {
 public:
  using CTestDialog::CTestDialog;
  CColourStatic m_stColour;
  void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_TEXT, m_stColour); }
};

TEST(Reflection, ColourQueryReachesTheChildAndItsBrushIsTheAnswer) {
  DialogTemplate t = MakeTemplate(WS_VISIBLE);
  CColourDialog dlg(t);
  ASSERT_TRUE(dlg.CreateIndirect(t.get()));
  HBRUSH hBrush = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
  dlg.m_stColour.m_hBrush = hBrush;
  // A memory device context belongs to no window, so its text colour shows what the handler set
  // and is not disturbed by painting.
  HDC hdc = ::CreateCompatibleDC(nullptr);
  HWND hText = ::GetDlgItem(dlg.m_hWnd, IDC_TEXT);
  HWND hPlain = ::GetDlgItem(dlg.m_hWnd, IDC_PLAIN);

  LRESULT answer = dlg.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc),
                                   reinterpret_cast<LPARAM>(hText));
  EXPECT_EQ(reinterpret_cast<HBRUSH>(answer), hBrush);
  // An exact count is possible because nothing pumps messages between creation and this point, so
  // no repaint of the static adds queries of its own.
  EXPECT_EQ(dlg.m_stColour.m_nCalls, 1);
  EXPECT_EQ(dlg.m_stColour.m_nKind, static_cast<UINT>(CTLCOLOR_STATIC));
  EXPECT_EQ(::GetTextColor(hdc), RGB(1, 2, 3));

  ::SetTextColor(hdc, RGB(0, 0, 0));
  answer = dlg.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc),
                           reinterpret_cast<LPARAM>(hPlain));
  EXPECT_NE(reinterpret_cast<HBRUSH>(answer), hBrush) << "a static without an object: default";
  EXPECT_EQ(dlg.m_stColour.m_nCalls, 1);

  dlg.m_stColour.m_hBrush = nullptr;
  answer = dlg.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc),
                           reinterpret_cast<LPARAM>(hText));
  EXPECT_EQ(dlg.m_stColour.m_nCalls, 2);
  EXPECT_NE(answer, 0) << "no brush from the child: the dialog manager answers";

  // The static's own painting asks the parent, which hands the query on.
  dlg.m_stColour.m_hBrush = hBrush;
  ::InvalidateRect(hText, nullptr, TRUE);
  ::UpdateWindow(hText);
  // Two calls came from the messages sent above, so a third must come from the real repaint. The
  // check is a lower bound because one repaint may ask more than once.
  EXPECT_GE(dlg.m_stColour.m_nCalls, 3);

  ::DeleteDC(hdc);
  dlg.DestroyWindow();
}

// ---- the modal loop ----

class CKeyProbeButton : public CButton {
 public:
  std::vector<WPARAM> m_keysSeen;
  bool m_bSwallowEscape = false;
  // TRUE means the message is used up and goes no further, FALSE leaves it to the dialog's
  // keyboard navigation. The key is recorded before that decision, so both test cases see exactly
  // one entry.
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message != WM_KEYDOWN) return FALSE;
    m_keysSeen.push_back(pMsg->wParam);
    return m_bSwallowEscape && pMsg->wParam == VK_ESCAPE;
  }
};

class CNavigationDialog : public CTestDialog {
 public:
  using CTestDialog::CTestDialog;
  CKeyProbeButton m_btnPush;
  void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_PUSH, m_btnPush); }
  // The order of the two posts decides the result. If navigation gets Escape, the dialog ends with
  // IDCANCEL before the second message counts; if the button swallows it, WM_TEST_END follows and
  // ends the run with 77.
  void OnStarted() override {
    ::PostMessageA(m_btnPush.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessage(WM_TEST_END, 77);
  }
};

TEST(ModalLoop, ControlSeesAKeyBeforeDialogNavigation) {
  // Columns: the control swallows Escape, DoModal's value (IDCANCEL when navigation got it).
  struct Case {
    bool swallow;
    INT_PTR expected;
  } cases[] = {{true, 77}, {false, IDCANCEL}};
  for (const Case& c : cases) {
    DialogTemplate t = MakeTemplate();
    CNavigationDialog dlg(t);
    dlg.m_btnPush.m_bSwallowEscape = c.swallow;
    EXPECT_EQ(dlg.DoModal(), c.expected) << "swallow " << c.swallow;
    ASSERT_EQ(dlg.m_btnPush.m_keysSeen.size(), 1u);
    EXPECT_EQ(dlg.m_btnPush.m_keysSeen[0], static_cast<WPARAM>(VK_ESCAPE));
    EXPECT_EQ(dlg.m_hWnd, nullptr) << "DoModal destroys the window";
  }
}

class CEndingDialog : public CTestDialog {
 public:
  using CTestDialog::CTestDialog;
  bool m_bEndInInit = false;
  void OnStarted() override {
    if (m_bEndInInit) {
      // This runs inside OnInitDialog, before the loop has handled any message, so DoModal has to
      // notice that the dialog has already ended and still return 5.
      EndDialog(5);
    } else {
      PostMessage(WM_TEST_END, 42);
    }
  }
};

TEST(ModalLoop, DoModalReturnsTheEndDialogValue) {
  DialogTemplate t = MakeTemplate();
  CEndingDialog posted(t);
  EXPECT_EQ(posted.DoModal(), 42);
  CEndingDialog early(t);
  early.m_bEndInInit = true;
  EXPECT_EQ(early.DoModal(), 5) << "ended during its initialisation";
}

TEST(ModalLoop, DialogThatCannotBeMadeReturnsMinusOneAndLeavesTheOwnerEnabled) {
  DialogTemplate t = MakeTemplate(WS_VISIBLE);
  // The owner is a live modeless window, so its enabled state can still be read after the failed
  // DoModal. An owner left disabled would accept no more input.
  CTestDialog owner(t);
  ASSERT_TRUE(owner.CreateIndirect(t.get()));
  CDialog missing(4242, &owner);  // no such template in the test program
  EXPECT_EQ(missing.DoModal(), -1);
  EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd));
  owner.DestroyWindow();
}

class CNestingDialog : public CTestDialog {
 public:
  using CTestDialog::CTestDialog;
  // Must be set before a run with m_bMessageBox off, because OnAction dereferences it to build the
  // inner dialog.
  const DialogTemplate* m_pTemplate = nullptr;
  bool m_bOwnerDisabledInside = false;
  bool m_bOwnerEnabledAfter = false;
  bool m_bMessageBox = false;
  int m_nBoxResult = 0;

  class CInner : public CTestDialog {
   public:
    CInner(const DialogTemplate& t, CNestingDialog* pOuter)
        : CTestDialog(t, pOuter), m_pOuter(pOuter) {}
    void OnStarted() override {
      // Read during the inner dialog's initialisation, so the owner must be disabled before that
      // point and not merely once the inner loop is running.
      m_pOuter->m_bOwnerDisabledInside = !::IsWindowEnabled(m_pOuter->m_hWnd);
      PostMessage(WM_TEST_END, 7);
    }
    CNestingDialog* m_pOuter;
  };

  // A thread timer has no window, so the message box's own loop dispatches this callback. Every 50
  // ms it looks for the box by dialog class and title and does nothing until the box exists. The
  // timer then stops itself through the id it is passed, since OnAction does not keep the one
  // SetTimer returns.
  static void CALLBACK CloseBox(HWND, UINT, UINT_PTR id, DWORD) {
    HWND hBox = ::FindWindowA("#32770", "Nested box");
    if (hBox != nullptr) {
      ::KillTimer(nullptr, id);
      ::PostMessageA(hBox, WM_COMMAND, IDOK, 0);
    }
  }

  // Posting delays the action until the outer loop is running. The nested dialog or message box
  // then starts from inside a message handler, not from within OnInitDialog.
  void OnStarted() override { PostMessage(WM_TEST_ACTION); }
  LRESULT OnAction(WPARAM, LPARAM) {
    if (m_bMessageBox) {
      ::SetTimer(nullptr, 0, 50, &CloseBox);
      m_nBoxResult = MessageBox("Closed by a timer", "Nested box", MB_OK);
      EndDialog(200);
    } else {
      CInner inner(*m_pTemplate, this);
      INT_PTR result = inner.DoModal();
      // Read after the inner DoModal returns and before EndDialog, while the outer window still
      // exists.
      m_bOwnerEnabledAfter = ::IsWindowEnabled(m_hWnd) != FALSE;
      // Adding 100 shows that both results travelled: the inner 7 becomes 107. An inner run ended
      // by the watchdog would give 100 - 2 = 98.
      EndDialog(static_cast<int>(100 + result));
    }
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNestingDialog, CTestDialog)
  // LRESULT OnAction(WPARAM, LPARAM)
  ON_MESSAGE(WM_TEST_ACTION, OnAction)
END_MESSAGE_MAP()

TEST(ModalLoop, NestedModalDialogDisablesItsOwnerAndBothEnd) {
  DialogTemplate t = MakeTemplate();
  CNestingDialog outer(t);
  outer.m_pTemplate = &t;
  EXPECT_EQ(outer.DoModal(), 107);
  EXPECT_TRUE(outer.m_bOwnerDisabledInside);
  EXPECT_TRUE(outer.m_bOwnerEnabledAfter);
}

TEST(ModalLoop, MessageBoxInsideAHandlerReturnsAndTheDialogGoesOn) {
  DialogTemplate t = MakeTemplate();
  CNestingDialog outer(t);
  outer.m_bMessageBox = true;
  EXPECT_EQ(outer.DoModal(), 200);
  EXPECT_EQ(outer.m_nBoxResult, IDOK);
}

// The close box: WM_SYSCOMMAND SC_CLOSE handed to the default processing becomes IDCANCEL.
class CCloseDialog : public CTestDialog {
 public:
  using CTestDialog::CTestDialog;
  std::vector<UINT> m_sysCommands;
  int m_nCancelCalls = 0;
  void OnStarted() override { PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }
  void OnSysCommand(UINT nID, LPARAM lParam) {
    m_sysCommands.push_back(nID);
    // The base call turns the close command into a cancel. Without it nothing would end the
    // dialog, and the watchdog would make DoModal return kTimedOut.
    CTestDialog::OnSysCommand(nID, lParam);
  }
  void OnCancel() override {
    ++m_nCancelCalls;
    CTestDialog::OnCancel();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCloseDialog, CTestDialog)
  // void OnSysCommand(UINT nID, LPARAM lParam)
  ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

TEST(ModalLoop, DefaultProcessingOfCloseCommandReachesOnCancel) {
  DialogTemplate t = MakeTemplate();
  CCloseDialog dlg(t);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg.m_sysCommands, std::vector<UINT>{SC_CLOSE});
  EXPECT_EQ(dlg.m_nCancelCalls, 1);
}

// ---- Enter and the default frame ----

enum : WORD {
  IDC_FIRST_DEFAULT = 1010,
  IDC_PLAIN_PUSH = 1011,
  IDC_EDIT = 1012,
  IDC_LAST_DEFAULT = 1013
};
const UINT WM_TEST_STEP = WM_APP + 6;  // wParam: index of the focus step to take

// Like the tool's main dialog: two BS_DEFPUSHBUTTONs (the first disabled), a plain push button
// that takes the first focus, and a control that is no button.
DialogTemplate MakeTwoDefaultsTemplate() {
  DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 220, 80, "Enter test");
  // The order of the controls is also their tab order. The first button is disabled and cannot
  // take the focus, so the plain button gets it at the start, and Enter must pass over the
  // disabled default.
  t.Add(IDC_FIRST_DEFAULT, DialogTemplate::kButton, "First",
        BS_DEFPUSHBUTTON | WS_TABSTOP | WS_DISABLED, 160, 7, 50, 14)
      .Add(IDC_PLAIN_PUSH, DialogTemplate::kButton, "Plain", BS_PUSHBUTTON | WS_TABSTOP, 160, 24,
           50, 14)
      .Add(IDC_EDIT, DialogTemplate::kEdit, "", ES_LEFT | WS_BORDER | WS_TABSTOP, 7, 7, 140, 12)
      .Add(IDC_LAST_DEFAULT, DialogTemplate::kButton, "Last", BS_DEFPUSHBUTTON | WS_TABSTOP, 160,
           41, 50, 14);
  return t;
}

// Moves the focus through m_steps, one posted message apart (as separate user actions are),
// then presses Enter on the focused control. The first button press ends the dialog with
// its id, after noting which buttons carried the default frame at that moment.
class CEnterDialog : public CTestDialog {
 public:
  using CTestDialog::CTestDialog;
  std::vector<WORD> m_steps;
  std::vector<WORD> m_framed;

  void OnStarted() override { PostMessage(WM_TEST_STEP, 0); }
  // The index travels in wParam. With two steps, messages 0 and 1 move the focus and message 2
  // presses Enter; with no steps, message 0 presses it at once. Enter is posted, not sent, so that
  // it passes through the modal loop and its navigation.
  LRESULT OnStep(WPARAM index, LPARAM) {
    if (index < m_steps.size()) {
      ::SetFocus(::GetDlgItem(m_hWnd, m_steps[index]));
      PostMessage(WM_TEST_STEP, index + 1);
    } else {
      ::PostMessageA(::GetFocus(), WM_KEYDOWN, VK_RETURN, 0x001C0001);
    }
    return 0;
  }
  // The map takes WM_COMMAND as a whole, so notifications other than clicks arrive here too, such
  // as those of the edit control, and must not end the dialog.
  LRESULT OnCommandMessage(WPARAM wParam, LPARAM) {
    if (HIWORD(wParam) != BN_CLICKED) return 0;
    for (WORD id : {IDC_FIRST_DEFAULT, IDC_PLAIN_PUSH, IDC_LAST_DEFAULT}) {
      // The button type fills just the low bits of the style, so the rest is masked off before
      // comparing. The default frame moves between buttons as a change of this type, which is why
      // the current style is read and not the template's.
      if ((::GetWindowLongA(::GetDlgItem(m_hWnd, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        m_framed.push_back(id);
    }
    EndDialog(LOWORD(wParam));
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEnterDialog, CTestDialog)
  // LRESULT OnStep(WPARAM index, LPARAM)
  ON_MESSAGE(WM_TEST_STEP, OnStep)
  // LRESULT OnCommandMessage(WPARAM wParam, LPARAM)
  ON_MESSAGE(WM_COMMAND, OnCommandMessage)
END_MESSAGE_MAP()

TEST(DefaultButton, EnterPressesTheFocusedPushButtonElseTheDefaultOne) {
  // Columns: what the focus does before Enter (nothing: the first focus), the button that
  // Enter presses, which is also the only one framed as the default.
  struct Case {
    const char* name;
    std::vector<WORD> steps;
    WORD pressed;
  } cases[] = {
      {"first focus on a plain push button", {}, IDC_PLAIN_PUSH},
      {"focus set on the last default button", {IDC_LAST_DEFAULT}, IDC_LAST_DEFAULT},
      {"focus back from the last to the plain button",
       {IDC_LAST_DEFAULT, IDC_PLAIN_PUSH},
       IDC_PLAIN_PUSH},
      {"focus on a control that is no button", {IDC_PLAIN_PUSH, IDC_EDIT}, IDC_LAST_DEFAULT},
  };
  for (const Case& c : cases) {
    DialogTemplate t = MakeTwoDefaultsTemplate();
    CEnterDialog dlg(t);
    // For the third case, step 0 focuses the last button, step 1 the plain one, and step 2 presses
    // Enter. DoModal then returns 1011, and m_framed holds 1011 alone.
    dlg.m_steps = c.steps;
    EXPECT_EQ(dlg.DoModal(), c.pressed) << c.name;
    EXPECT_EQ(dlg.m_framed, std::vector<WORD>{c.pressed}) << c.name;
  }
}

// ---- the application object ----

class CTestApp : public CWinApp {
 public:
  int m_nHelpCommands = 0;
  void OnHelpCommand() { ++m_nHelpCommands; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
  // void OnHelpCommand()
  ON_COMMAND(ID_HELP, OnHelpCommand)
END_MESSAGE_MAP()

TEST(Application, TitleCommandsAndMainWindow) {
  {
    // The inner block limits the object's life, so that AfxGetApp can be checked for null
    // afterwards and the second application object is built when no other exists.
    CTestApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_STREQ(app.m_pszAppName, "framework_test") << "the module's name without extension";
    EXPECT_TRUE(app.Enable3dControlsStatic());

    DialogTemplate t = MakeTemplate(WS_VISIBLE);
    {
      CTestDialog dlg(t);
      ASSERT_TRUE(dlg.CreateIndirect(t.get()));
      app.m_pMainWnd = &dlg;
      // CTestDialog maps just the timer and the end message, so ID_HELP finds no handler there and
      // has to be passed on.
      dlg.SendMessage(WM_COMMAND, ID_HELP, 0);
      EXPECT_EQ(app.m_nHelpCommands, 1) << "a command the dialog leaves goes to the application";
      dlg.DestroyWindow();
    }
    EXPECT_EQ(app.m_pMainWnd, nullptr) << "reset when the main window object goes";
  }
  EXPECT_EQ(AfxGetApp(), nullptr);
  CWinApp named("Named title");
  EXPECT_STREQ(named.m_pszAppName, "Named title");
}

// ---- worker threads ----

struct WorkerContext {
  // Setting this event is the worker's last use of the context. The context lives on the test's
  // stack, so a test that started a worker must not return earlier.
  HANDLE hDone;
  DWORD threadId = 0;
  CListCtrl* pList = nullptr;
  CWnd* pStatic = nullptr;
};

UINT Worker(LPVOID pParam) {
  WorkerContext* ctx = static_cast<WorkerContext*>(pParam);
  ctx->threadId = ::GetCurrentThreadId();
  // pStatic is used under this same check, so a test that sets pList must set pStatic as well.
  if (ctx->pList != nullptr) {
    // Controls change only through messages sent to the user-interface thread.
    ctx->pList->InsertItem(0, "from the worker");
    // The call blocks until the thread that owns the window handles the message. A test that
    // waited on hDone without pumping would therefore deadlock with the worker.
    ctx->pStatic->SetWindowText("worker text");
  }
  ::SetEvent(ctx->hDone);
  return 17;
}

TEST(Threads, WorkerRunsAndItsObjectDeletesItself) {
  LONG before = CWinThread::GetObjectCount();
  WorkerContext ctx;
  ctx.hDone = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  CWinThread* pThread = AfxBeginThread(Worker, &ctx);
  ASSERT_NE(pThread, nullptr);
  EXPECT_EQ(::WaitForSingleObject(ctx.hDone, 5000), WAIT_OBJECT_0);
  EXPECT_NE(ctx.threadId, ::GetCurrentThreadId());
  // The event is set before the thread has finished, so its object may still exist at this point.
  // The count is polled until it falls back to its earlier value.
  EXPECT_TRUE(PumpUntil([&] { return CWinThread::GetObjectCount() == before; }));
  ::CloseHandle(ctx.hDone);
}

TEST(Threads, SuspendedThreadKeptByTheCallerGivesItsExitCode) {
  WorkerContext ctx;
  ctx.hDone = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  CWinThread* pThread =
      AfxBeginThread(Worker, &ctx, THREAD_PRIORITY_BELOW_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(pThread, nullptr);
  // Clearing the flag is possible in time because the thread was created suspended. Had it been
  // running, the object could already have deleted itself, and the handle used below would be gone
  // with it.
  pThread->m_bAutoDelete = FALSE;
  EXPECT_EQ(::WaitForSingleObject(ctx.hDone, 100), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(::GetThreadPriority(pThread->m_hThread), THREAD_PRIORITY_BELOW_NORMAL);
  pThread->ResumeThread();
  ASSERT_EQ(::WaitForSingleObject(pThread->m_hThread, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  ::GetExitCodeThread(pThread->m_hThread, &code);
  EXPECT_EQ(code, 17u);
  // With automatic deletion off the caller owns the object. It goes last, after the wait and the
  // exit code, because both use its thread handle.
  delete pThread;
  ::CloseHandle(ctx.hDone);
}

TEST(Threads, ThreadThatCannotStartIsANullResult) {
  LONG before = CWinThread::GetObjectCount();
  WorkerContext ctx;
  ctx.hDone = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  // No 32-bit process can reserve a stack of nearly 4 GB; a 64-bit one can reserve every stack
  // the call can ask for, so only the 32-bit build has a thread that cannot start.
  if (sizeof(void*) > 4) GTEST_SKIP() << "a 64-bit process can reserve any stack";
  EXPECT_EQ(AfxBeginThread(Worker, &ctx, THREAD_PRIORITY_NORMAL, 0xFFF00000u), nullptr);
  // A failed start must not leave the thread object behind, so the count has to be unchanged.
  EXPECT_EQ(CWinThread::GetObjectCount(), before);
  ::CloseHandle(ctx.hDone);
}

class CListDialog : public CTestDialog {
 public:
  using CTestDialog::CTestDialog;
  CListCtrl m_lcList;
  CStatic m_stText;
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, IDC_LIST, m_lcList);
    DDX_Control(pDX, IDC_TEXT, m_stText);
  }
};

TEST(Threads, WorkerChangesControlsBySendingMessages) {
  DialogTemplate t = MakeTemplate(WS_VISIBLE);
  CListDialog dlg(t);
  ASSERT_TRUE(dlg.CreateIndirect(t.get()));
  dlg.m_lcList.InsertColumn(0, "Files", LVCFMT_LEFT, 100);
  LONG before = CWinThread::GetObjectCount();
  WorkerContext ctx;
  ctx.hDone = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  ctx.pList = &dlg.m_lcList;
  ctx.pStatic = &dlg.m_stText;
  ASSERT_NE(AfxBeginThread(Worker, &ctx), nullptr);
  // The worker's sends are carried out while this thread pumps.
  EXPECT_TRUE(PumpUntil([&] { return CWinThread::GetObjectCount() == before; }));
  // The object count returned to its old value, so the worker has ended and both of its changes
  // are complete before they are read.
  EXPECT_EQ(dlg.m_lcList.GetItemCount(), 1);
  EXPECT_STREQ(dlg.m_lcList.GetItemText(0, 0), "from the worker");
  CString text;
  dlg.m_stText.GetWindowText(text);
  EXPECT_STREQ(text, "worker text");
  ::CloseHandle(ctx.hDone);
  dlg.DestroyWindow();
}

// ---- controls and helpers ----

TEST(ListCtrl, ColumnsAndRowsReadBack) {
  DialogTemplate t = MakeTemplate(WS_VISIBLE);
  CListDialog dlg(t);
  ASSERT_TRUE(dlg.CreateIndirect(t.get()));
  CListCtrl& list = dlg.m_lcList;
  EXPECT_EQ(list.InsertColumn(0, "Files", LVCFMT_LEFT, 300), 0);
  EXPECT_EQ(list.InsertColumn(1, "Status", LVCFMT_LEFT, 140), 1);
  EXPECT_STREQ(list.GetColumnText(0), "Files");
  EXPECT_STREQ(list.GetColumnText(1), "Status");
  EXPECT_EQ(list.GetColumnWidth(0), 300);
  EXPECT_EQ(list.GetColumnWidth(1), 140);

  // Rows inserted at 0 stand on top.
  EXPECT_EQ(list.InsertItem(0, "C:\\first.exe"), 0);
  EXPECT_TRUE(list.SetItemText(0, 1, "cleaned"));
  // This row also goes in at 0 and pushes the first one, with its status text, down to row 1. The
  // last argument is the row's item data, read back further down.
  EXPECT_EQ(list.InsertItem(LVIF_TEXT | LVIF_PARAM, 0, "C:\\second.exe", 0, 0, 0, 4711), 0);
  // Long enough to show whether GetItemText returns the whole text or cuts it at a smaller buffer.
  std::string longText(2000, 'x');
  EXPECT_TRUE(list.SetItemText(0, 1, longText.c_str()));

  EXPECT_EQ(list.GetItemCount(), 2);
  EXPECT_STREQ(list.GetItemText(0, 0), "C:\\second.exe");
  EXPECT_EQ(std::string(list.GetItemText(0, 1)), longText);
  EXPECT_STREQ(list.GetItemText(1, 0), "C:\\first.exe");
  EXPECT_STREQ(list.GetItemText(1, 1), "cleaned");
  LVITEMA item = {};
  // Asking for the item data alone means that no text buffer has to be supplied.
  item.mask = LVIF_PARAM;
  item.iItem = 0;
  list.SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(item.lParam, 4711);
  dlg.DestroyWindow();
}

TEST(Helpers, GetDlgItemSystemMenuAndString) {
  DialogTemplate t = MakeTemplate(WS_VISIBLE);
  CListDialog dlg(t);
  ASSERT_TRUE(dlg.CreateIndirect(t.get()));
  // The &* gives the address of the object behind the result, which must be the dialog's own
  // member and not a second object for the same window.
  EXPECT_EQ(&*dlg.GetDlgItem(IDC_LIST), &dlg.m_lcList) << "an attached control: its object";
  dlg.GetDlgItem(IDOK)->EnableWindow(FALSE);
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dlg.m_hWnd, IDOK))) << "a plain control: a wrapper";
  EXPECT_TRUE(dlg.GetDlgItem(555) == nullptr);

  // FALSE asks for this window's own copy of the system menu, so the entries added below do not
  // show up in other windows.
  CMenu* pMenu = dlg.GetSystemMenu(FALSE);
  ASSERT_NE(pMenu, nullptr);
  int count = pMenu->GetMenuItemCount();
  EXPECT_TRUE(pMenu->AppendMenu(MF_SEPARATOR));
  // Windows uses the low four bits of a system command for itself, so the id of an added entry
  // keeps them clear, and it stays below the predefined SC_ values.
  EXPECT_TRUE(pMenu->AppendMenu(MF_STRING, 0x0010, "&About..."));
  EXPECT_EQ(pMenu->GetMenuItemCount(), count + 2);
  CString label;
  pMenu->GetMenuString(0x0010, label, MF_BYCOMMAND);
  EXPECT_STREQ(label, "&About...");
  dlg.DestroyWindow();

  CString s;
  s.Format("%s (%d)", "code", -3);
  s += '!';
  EXPECT_TRUE(s == "code (-3)!");
  // "code (-3)" has 9 characters and the appended '!' makes 10.
  EXPECT_EQ(s.GetLength(), 10);
  // The string still holds text here, so the next check shows that a failed load empties it and
  // does not keep the old content.
  EXPECT_FALSE(s.LoadString(4242));
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_TRUE(CString("a") + "b" == CString("ab"));
}

}  // namespace
