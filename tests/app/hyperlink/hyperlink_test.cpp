// The hyperlink control attached to a static of a dialog made in memory, driven by the messages
// a user's mouse and keyboard produce, with the launching functions replaced by a double.
#include "app/hyperlink/hyperlink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/framework/dialog_template.h"
#include "tests/app/framework/test_dialog.h"
#include "tests/app/hyperlink/fake_link_launch.h"

namespace {

enum : WORD { IDC_WEBLINK = 1002 };
const char kAddress[] = "http://www.example.com/";
// The colours expected of a link: blue when idle, teal when active, purple once visited, red when
// hot with the hot colour option on.
const COLORREF kBlue = RGB(0, 0, 255), kTeal = RGB(0, 128, 128), kPurple = RGB(128, 0, 128),
               kRed = RGB(255, 0, 0);

// Position and size are in dialog units, so the pixel size depends on the dialog's font. Tests
// that compare against text therefore measure it.
struct LinkLayout {
  const char* text = kAddress;
  DWORD style = SS_LEFT | WS_GROUP;
  short x = 20, y = 30, cx = 150, cy = 8;
  const char* font = "MS Sans Serif";
};

// The button comes first and has the tab stop, so the focus has a place to be other than the link.
// Modeless tests pass WS_VISIBLE in extraStyle; the modal one does not.
DialogTemplate MakeLinkTemplate(const LinkLayout& layout, DWORD extraStyle = 0) {
  DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | extraStyle, 240, 80,
                   "Link test", layout.font);
  t.Add(IDOK, DialogTemplate::kButton, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 180, 7, 50, 14)
      .Add(IDC_WEBLINK, DialogTemplate::kStatic, layout.text, layout.style, layout.x, layout.y,
           layout.cx, layout.cy);
  return t;
}

// Binds the link in DoDataExchange, as the tool's dialogs do; m_bBind false leaves the static
// plain until the test calls UpdateData itself.
class CLinkDialog : public CTestDialog {
 public:
  using CTestDialog::CTestDialog;
  CHyperLink m_linkWeb;
  bool m_bBind = true;
  // Runs during CreateIndirect as well as on UpdateData, so a preset target or options must be set
  // on m_linkWeb before the dialog is created.
  void DoDataExchange(CDataExchange* pDX) override {
    if (m_bBind) DDX_Control(pDX, IDC_WEBLINK, m_linkWeb);
  }
  HWND Link() const { return ::GetDlgItem(m_hWnd, IDC_WEBLINK); }
  RECT LinkRect() const {
    // A count of 2 makes MapWindowPoints treat the RECT as two points, giving screen to dialog
    // client coordinates. Rectangles taken before and after attachment can then be compared
    // directly.
    RECT rc;
    ::GetWindowRect(Link(), &rc);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(&rc), 2);
    return rc;
  }
  // The text colour that the link sets in answer to its parent's colour query.
  COLORREF QueryColour(HBRUSH* pBrush = nullptr, int* pBkMode = nullptr) {
    // A memory DC is enough, since only its attributes are read back. The starting colour RGB(1,
    // 1, 1) is none of the expected ones, so a link that sets no colour fails the comparison.
    HDC hdc = ::CreateCompatibleDC(nullptr);
    ::SetTextColor(hdc, RGB(1, 1, 1));
    // Goes to the dialog, as a static's own query would, so the path from parent to link is tested
    // too. The result is the background brush.
    LRESULT brush = SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(hdc),
                                reinterpret_cast<LPARAM>(Link()));
    COLORREF colour = ::GetTextColor(hdc);
    if (pBrush) *pBrush = reinterpret_cast<HBRUSH>(brush);
    if (pBkMode) *pBkMode = ::GetBkMode(hdc);
    ::DeleteDC(hdc);
    return colour;
  }
  // Takes the focus off the link, which ends its active state and clears hot.
  void FocusOk() { ::SetFocus(::GetDlgItem(m_hWnd, IDOK)); }
  // Sent rather than posted, so the link has handled the press by the time this returns and a test
  // can check state on the next line. Sent messages skip the message loop, which is why the modal
  // test posts its own.
  void Press() { ::SendMessageA(Link(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2)); }
  void Release() { ::SendMessageA(Link(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2)); }
};

class HyperLinkTest : public ::testing::Test {
 protected:
  // The record is global to the process, so without this a test would count the launches of the
  // one before.
  void SetUp() override { g_fakeLaunch.Reset(); }
  void TearDown() override {
    m_dlgDefault.DestroyWindow();
    PumpPending();
  }
  // The default link in a shown dialog of its own, which goes when the test ends; its window
  // is null when the dialog could not be made.
  CLinkDialog& ShowDefaultLink() {
    m_dlgDefault.CreateIndirect(m_templateDefault.get());
    return m_dlgDefault;
  }

 private:
  // Must stay declared before m_dlgDefault: members are initialised in declaration order, and the
  // dialog's constructor reads the template.
  DialogTemplate m_templateDefault = MakeLinkTemplate(LinkLayout(), WS_VISIBLE);
  CLinkDialog m_dlgDefault{m_templateDefault};
};

// The text serves as the target only when no target is preset. A preset one wins and leaves the
// text alone, unless the text is empty: then the target becomes the window text, as in the third
// case.
TEST_F(HyperLinkTest, AttachmentTakesTheTargetFromTheTextOrShowsThePresetOne) {
  // Columns: template text, preset target, target after attachment, window text after it.
  struct Case {
    const char* text;
    const char* preset;
    const char* link;
    const char* windowText;
  } cases[] = {
      {"Visit us", "", "Visit us", "Visit us"},
      {"Visit us", "http://preset.example/", "http://preset.example/", "Visit us"},
      {"", "http://preset.example/", "http://preset.example/", "http://preset.example/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text '") + c.text + "' preset '" + c.preset + "'");
    LinkLayout layout;
    layout.text = c.text;
    DialogTemplate t = MakeLinkTemplate(layout, WS_VISIBLE);
    CLinkDialog dlg(t);
    dlg.m_linkWeb.m_strLink = c.preset;
    ASSERT_TRUE(dlg.CreateIndirect(t.get()));
    CHyperLink& link = dlg.m_linkWeb;

    EXPECT_STREQ(link.m_strLink, c.link);
    CString text;
    link.GetWindowText(text);
    EXPECT_STREQ(text, c.windowText);
    CString tip;
    // The tool is registered for the link's window under id 1, so both are needed to find its
    // text.
    link.m_tipCtrl.GetText(tip, &link, 1);
    EXPECT_STREQ(tip, c.link) << "the tooltip gives the target";
    EXPECT_EQ(link.m_tipCtrl.GetToolCount(), 1);

    ASSERT_NE(link.m_fontLink.m_hObject, nullptr);
    EXPECT_EQ(link.GetFont(), link.m_fontLink.m_hObject) << "the control uses the link font";
    LOGFONT lf;
    link.m_fontLink.GetLogFont(&lf);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(link.m_dwOptions, static_cast<DWORD>(LINKOPT_DEFAULT));
    // The OR is 0 only when all three flags are FALSE.
    EXPECT_EQ(link.m_bActive | link.m_bHot | link.m_bLinkVisited, 0);
    dlg.DestroyWindow();
  }
}

TEST_F(HyperLinkTest, WithoutUnderlineOptionTheFontIsNotUnderlined) {
  DialogTemplate t = MakeLinkTemplate(LinkLayout(), WS_VISIBLE);
  CLinkDialog dlg(t);
  // Has to precede CreateIndirect, because the link font is made during attachment.
  dlg.m_linkWeb.m_dwOptions = LINKOPT_DEFAULT & ~LINKOPT_UNDERLINE;
  ASSERT_TRUE(dlg.CreateIndirect(t.get()));
  LOGFONT lf;
  // GetLogFont returns 0 on failure; stopping here keeps the next check from reading an unfilled
  // lf.
  ASSERT_NE(dlg.m_linkWeb.m_fontLink.GetLogFont(&lf), 0);
  EXPECT_EQ(lf.lfUnderline, 0);
  dlg.DestroyWindow();
}

TEST_F(HyperLinkTest, ControlWithoutFontKeepsItsSizeAndFitIsCleared) {
  LinkLayout layout;
  layout.font = nullptr;  // system font: the statics get no WM_SETFONT
  DialogTemplate t = MakeLinkTemplate(layout, WS_VISIBLE);
  CLinkDialog dlg(t);
  dlg.m_bBind = false;
  ASSERT_TRUE(dlg.CreateIndirect(t.get()));
  // Confirms the precondition: if the static had a font, the rest would exercise the ordinary
  // fitting path.
  ASSERT_EQ(::SendMessageA(dlg.Link(), WM_GETFONT, 0, 0), 0);
  RECT before = dlg.LinkRect();
  dlg.m_bBind = true;
  // Runs DoDataExchange again, this time with binding on, so the link is attached between the two
  // measurements.
  ASSERT_TRUE(dlg.UpdateData(FALSE));
  RECT after = dlg.LinkRect();
  EXPECT_TRUE(::EqualRect(&before, &after));
  // With no font to measure the text by, attachment drops the fit option and leaves the link font
  // without a handle.
  EXPECT_EQ(dlg.m_linkWeb.m_dwOptions, static_cast<DWORD>(LINKOPT_DEFAULT & ~LINKOPT_FIT_TEXT));
  EXPECT_EQ(dlg.m_linkWeb.m_fontLink.m_hObject, nullptr);
  EXPECT_EQ(dlg.m_linkWeb.m_tipCtrl.GetToolCount(), 1) << "the tooltip is made all the same";
  dlg.DestroyWindow();
}

// Each case measures the static while still plain, attaches the link, and checks which edge or
// centre stayed in place and that the client area now matches the text.
TEST_F(HyperLinkTest, FitToTextFollowsTheAlignmentStyle) {
  enum Anchor { kLeft, kRight, kCentre };
  // Columns: what the case is, static style, width and height in dialog units, horizontal
  // anchor, whether the text is centred vertically.
  struct Case {
    const char* name;
    DWORD style;
    short cx, cy;
    Anchor anchor;
    bool vcentre;
  } cases[] = {
      {"left, wider than its text", SS_LEFT, 180, 8, kLeft, false},
      {"left, narrower than its text", SS_LEFT, 20, 8, kLeft, false},
      {"left with a border", SS_LEFT | WS_BORDER, 180, 12, kLeft, false},
      {"right", SS_RIGHT, 180, 8, kRight, false},
      {"centred", SS_CENTER, 181, 8, kCentre, false},
      {"centred, narrower than its text", SS_CENTER, 21, 8, kCentre, false},
      {"centre image, tall", SS_LEFT | SS_CENTERIMAGE, 180, 30, kLeft, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinkLayout layout;
    layout.style = c.style | WS_GROUP;
    layout.cx = c.cx;
    layout.cy = c.cy;
    DialogTemplate t = MakeLinkTemplate(layout, WS_VISIBLE);
    CLinkDialog dlg(t);
    dlg.m_bBind = false;
    ASSERT_TRUE(dlg.CreateIndirect(t.get()));
    RECT before = dlg.LinkRect();
    dlg.m_bBind = true;
    ASSERT_TRUE(dlg.UpdateData(FALSE));
    RECT after = dlg.LinkRect();

    // The text's extent in the link's own font.
    SIZE extent;
    // Measured independently of the control, but with its font, which must be selected first or
    // the DC's default font would give another size. The length is sizeof minus the terminating
    // null, 23 characters here.
    HDC hdc = ::GetDC(dlg.Link());
    HGDIOBJ old = ::SelectObject(hdc, dlg.m_linkWeb.m_fontLink.m_hObject);
    ::GetTextExtentPoint32A(hdc, kAddress, static_cast<int>(sizeof kAddress - 1), &extent);
    ::SelectObject(hdc, old);
    ::ReleaseDC(dlg.Link(), hdc);
    // The client area, not the window, has to match the text: in the bordered case the window is
    // larger by its border. Its left and top are 0, so right and bottom are the width and height.
    RECT client;
    ::GetClientRect(dlg.Link(), &client);

    switch (c.anchor) {
      case kLeft:
        EXPECT_EQ(after.left, before.left);
        EXPECT_EQ(client.right, extent.cx);
        break;
      case kRight:
        EXPECT_EQ(after.right, before.right);
        EXPECT_EQ(client.right, extent.cx);
        break;
      case kCentre:
        // The sum of the edges is twice the centre, which avoids halving. A difference of 1 is
        // half a pixel, as when edges 20 and 201 (sum 221) become 50 and 170 (sum 220).
        EXPECT_LE(std::abs((after.left + after.right) - (before.left + before.right)), 1);
        EXPECT_LE(std::abs(client.right - extent.cx), 1);
        break;
    }
    if (c.vcentre) {
      EXPECT_LE(std::abs((after.top + after.bottom) - (before.top + before.bottom)), 1);
      EXPECT_LE(std::abs(client.bottom - extent.cy), 1);
    } else {
      // Without SS_CENTERIMAGE the top edge stays and only the bottom moves to meet the text
      // height.
      EXPECT_EQ(after.top, before.top);
      EXPECT_EQ(client.bottom, extent.cy);
    }
    // 20 and 21 are the widths of the two narrow cases, where fitting must enlarge the control;
    // the others start at 180 or 181.
    if (c.cx == 20 || c.cx == 21) {
      EXPECT_GT(after.right - after.left, before.right - before.left) << "grows to its text";
    }
    dlg.DestroyWindow();
  }
}

TEST_F(HyperLinkTest, ColourFollowsTheStateWithDefaultOptions) {
  CLinkDialog& dlg = ShowDefaultLink();
  ASSERT_NE(dlg.m_hWnd, nullptr);
  // Starts with the focus on the button, so the first query sees an idle link.
  dlg.FocusOk();

  HBRUSH brush = nullptr;
  int bkMode = 0;
  EXPECT_EQ(dlg.QueryColour(&brush, &bkMode), kBlue) << "idle";
  // The null brush with transparent text lets the dialog's own background show behind the link.
  EXPECT_EQ(brush, static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH)));
  EXPECT_EQ(bkMode, TRANSPARENT);

  ::SendMessageA(dlg.Link(), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  ASSERT_TRUE(dlg.m_linkWeb.m_bHot);
  EXPECT_EQ(dlg.QueryColour(), kBlue) << "hot, but the hot colour is off by default";

  dlg.Press();
  EXPECT_EQ(::GetFocus(), dlg.Link()) << "a press takes the focus";
  EXPECT_EQ(dlg.QueryColour(), kTeal) << "active from the press";
  dlg.Release();
  ASSERT_TRUE(dlg.m_linkWeb.m_bLinkVisited);
  // Active outranks visited, so purple appears only after the focus moves away below.
  EXPECT_EQ(dlg.QueryColour(), kTeal) << "visited, but still active";

  dlg.FocusOk();
  EXPECT_EQ(dlg.QueryColour(), kPurple) << "visited once the focus has left";
  EXPECT_FALSE(dlg.m_linkWeb.m_bHot) << "losing the focus clears hot";
}

// The rows fix the precedence: hot if its option is on, then active unless switched off, then
// visited, then idle. In the fourth row active is set but its colour is off, so visited gives
// purple.
TEST_F(HyperLinkTest, ColourChoiceUnderEachOption) {
  CLinkDialog& dlg = ShowDefaultLink();
  ASSERT_NE(dlg.m_hWnd, nullptr);
  // Columns: options, hot, active, visited, expected colour.
  struct Case {
    DWORD options;
    BOOL hot, active, visited;
    COLORREF expected;
  } cases[] = {
      {LINKOPT_DEFAULT | LINKOPT_HOT_COLOUR, TRUE, TRUE, TRUE, kRed},
      {LINKOPT_DEFAULT | LINKOPT_HOT_COLOUR, FALSE, TRUE, FALSE, kTeal},
      {LINKOPT_DEFAULT | LINKOPT_NO_ACTIVE_COLOUR, FALSE, TRUE, FALSE, kBlue},
      {LINKOPT_DEFAULT | LINKOPT_NO_ACTIVE_COLOUR, FALSE, TRUE, TRUE, kPurple},
      {LINKOPT_DEFAULT, TRUE, FALSE, TRUE, kPurple},
  };
  CHyperLink& link = dlg.m_linkWeb;
  for (const Case& c : cases) {
    // State is written straight into the control, so each row is independent of the messages that
    // would normally lead to it.
    link.m_dwOptions = c.options;
    link.m_bHot = c.hot;
    link.m_bActive = c.active;
    link.m_bLinkVisited = c.visited;
    EXPECT_EQ(dlg.QueryColour(), c.expected) << "options " << c.options << " hot " << c.hot
                                             << " active " << c.active << " visited " << c.visited;
  }
}

TEST_F(HyperLinkTest, PressAndReleaseFollowOnceOnTheRelease) {
  DialogTemplate t = MakeLinkTemplate(LinkLayout(), WS_VISIBLE);
  CLinkDialog dlg(t);
  ASSERT_TRUE(dlg.CreateIndirect(t.get()));

  // No press has made the link active yet, so this release must not launch anything.
  dlg.Release();
  EXPECT_TRUE(g_fakeLaunch.targets.empty()) << "a release over a link that is not active";

  dlg.Press();
  EXPECT_TRUE(g_fakeLaunch.targets.empty()) << "nothing on the press";
  dlg.Release();
  ASSERT_EQ(g_fakeLaunch.targets.size(), 1u);
  EXPECT_EQ(g_fakeLaunch.targets[0], kAddress);
  EXPECT_EQ(g_fakeLaunch.showCommands[0], SW_SHOW);

  // The focus stayed on the link: a release after a press elsewhere follows again.
  dlg.Release();
  // The link is active for as long as it holds the focus, and a release follows whenever it is
  // active, hence a second launch without a second press.
  EXPECT_EQ(g_fakeLaunch.targets.size(), 2u);
  dlg.DestroyWindow();

  // With follow-on-press the press follows and the release does not.
  g_fakeLaunch.Reset();
  CLinkDialog onPress(t);
  onPress.m_linkWeb.m_dwOptions = LINKOPT_DEFAULT | LINKOPT_FOLLOW_ON_PRESS;
  ASSERT_TRUE(onPress.CreateIndirect(t.get()));
  onPress.Press();
  EXPECT_EQ(g_fakeLaunch.targets.size(), 1u);
  onPress.Release();
  EXPECT_EQ(g_fakeLaunch.targets.size(), 1u);
  onPress.DestroyWindow();
}

TEST_F(HyperLinkTest, SpaceFollowsEvenAfterAFailureAndOtherKeysDoNot) {
  CLinkDialog& dlg = ShowDefaultLink();
  ASSERT_NE(dlg.m_hWnd, nullptr);
  // 2 is in the failure range, so both presses of space below fail. The count of 2 shows that the
  // first failure did not block the second try and that 'A' and Return launched nothing.
  g_fakeLaunch.result = 2;
  ::SendMessageA(dlg.Link(), WM_KEYDOWN, VK_SPACE, 0);
  ::SendMessageA(dlg.Link(), WM_KEYDOWN, VK_SPACE, 0);
  ::SendMessageA(dlg.Link(), WM_KEYDOWN, 'A', 0);
  ::SendMessageA(dlg.Link(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(g_fakeLaunch.targets.size(), 2u);
  // Assigned directly rather than through Reset, which would clear the recorded targets; the count
  // therefore goes on from 2 to 3.
  g_fakeLaunch.result = 33;
  ::SendMessageA(dlg.Link(), WM_KEYDOWN, VK_SPACE, 0);
  EXPECT_EQ(g_fakeLaunch.targets.size(), 3u);
  EXPECT_TRUE(dlg.m_linkWeb.m_bLinkVisited) << "33 is the first success";
}

TEST_F(HyperLinkTest, FailedFollowReportsTheCodeAndStaysUnvisited) {
  CLinkDialog& dlg = ShowDefaultLink();
  ASSERT_NE(dlg.m_hWnd, nullptr);
  // Columns: LaunchLink's result; 32 is still a failure.
  for (int code : {2, 31, 32, 0}) {
    g_fakeLaunch.Reset(code);
    dlg.Press();
    dlg.Release();
    // The braces make a vector of one element holding the code, so this also checks that the error
    // was reported exactly once. Reset has emptied the record for each round.
    EXPECT_EQ(g_fakeLaunch.reportedErrors, std::vector<int>{code});
    EXPECT_FALSE(dlg.m_linkWeb.m_bLinkVisited);
  }
  // While the link is active its teal would hide the difference; with the focus gone, blue rather
  // than purple shows it was never marked visited.
  dlg.FocusOk();
  EXPECT_EQ(dlg.QueryColour(), kBlue);
}

TEST_F(HyperLinkTest, HitTestAndPointerTracking) {
  CLinkDialog& dlg = ShowDefaultLink();
  ASSERT_NE(dlg.m_hWnd, nullptr);
  HWND hLink = dlg.Link();
  // The point is far outside the link and the answer is still HTCLIENT. A plain static without
  // SS_NOTIFY answers HTTRANSPARENT, and the mouse messages would go to the dialog instead.
  EXPECT_EQ(::SendMessageA(hLink, WM_NCHITTEST, 0, MAKELPARAM(5000, 5000)), HTCLIENT);

  ::SendMessageA(hLink, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  EXPECT_TRUE(dlg.m_linkWeb.m_bHot);
  // The capture is what brings the link moves beyond its edges, so that it can notice the pointer
  // leaving.
  EXPECT_EQ(::GetCapture(), hLink);
  ::SendMessageA(hLink, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
  EXPECT_TRUE(dlg.m_linkWeb.m_bHot) << "still inside";
  ::SendMessageA(hLink, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(-4), 3));
  // The cast packs -4 as 0xFFFC, which reads back as a signed x of -4, just left of the client
  // area. Leaving clears hot and must give up the capture too.
  EXPECT_FALSE(dlg.m_linkWeb.m_bHot);
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(HyperLinkTest, TwoLinksLoadTheHandCursorOnce) {
  // The handle is shared by all links in the process, and an earlier test may have loaded it. The
  // checks below need it to start out null.
  CHyperLink::s_hHandCursor = nullptr;
  DialogTemplate t = MakeLinkTemplate(LinkLayout(), WS_VISIBLE);

  CLinkDialog noHand(t);
  noHand.m_linkWeb.m_dwOptions = LINKOPT_DEFAULT | LINKOPT_NO_HAND_CURSOR;
  ASSERT_TRUE(noHand.CreateIndirect(t.get()));
  EXPECT_EQ(CHyperLink::s_hHandCursor, nullptr);
  EXPECT_EQ(::SendMessageA(noHand.Link(), WM_SETCURSOR, reinterpret_cast<WPARAM>(noHand.Link()),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            FALSE)
      << "no hand cursor yet: the cursor stays as it was";

  CLinkDialog first(t);
  ASSERT_TRUE(first.CreateIndirect(t.get()));
  HCURSOR hHand = CHyperLink::s_hHandCursor;
  ASSERT_NE(hHand, nullptr) << "the help program's cursor or the system's hand";
  ICONINFO info;
  ASSERT_TRUE(::GetIconInfo(hHand, &info));
  // GetIconInfo creates copies of the bitmaps that the caller must delete. The colour one is null
  // for a monochrome cursor.
  if (info.hbmMask) ::DeleteObject(info.hbmMask);
  if (info.hbmColor) ::DeleteObject(info.hbmColor);

  CLinkDialog second(t);
  ASSERT_TRUE(second.CreateIndirect(t.get()));
  EXPECT_EQ(CHyperLink::s_hHandCursor, hHand) << "loaded once, shared";

  // The same link and message as above, now answered TRUE: the no-hand option only stops a link
  // from loading the cursor, not from using it.
  EXPECT_EQ(::SendMessageA(noHand.Link(), WM_SETCURSOR, reinterpret_cast<WPARAM>(noHand.Link()),
                           MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            TRUE)
      << "the shared cursor shows on every link once loaded";
  EXPECT_EQ(::GetCursor(), hHand);
  second.DestroyWindow();
  first.DestroyWindow();
  noHand.DestroyWindow();
}

// In a modal run: the tooltip gets the pointer messages relayed before the dialog manager
// dispatches them, and a click follows the link once.
std::vector<UINT> g_relayed;
// The tooltip's own window procedure, filled in by OnStarted. There is one slot, so only one
// tooltip can be recorded at a time.
WNDPROC g_tipProc = nullptr;

LRESULT CALLBACK RecordingTipProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The lParam of TTM_RELAYEVENT points to the relayed MSG, whose message number is kept.
  // Everything is then passed on, so the tooltip still works normally.
  if (message == TTM_RELAYEVENT) g_relayed.push_back(reinterpret_cast<MSG*>(lParam)->message);
  return ::CallWindowProcA(g_tipProc, hWnd, message, wParam, lParam);
}

class CModalLinkDialog : public CLinkDialog {
 public:
  using CLinkDialog::CLinkDialog;
  // By now the link is attached and its tooltip window exists, so it can be subclassed. The mouse
  // messages are posted so that they pass through the modal loop, where relaying takes place.
  void OnStarted() override {
    HWND hTip = m_linkWeb.m_tipCtrl.m_hWnd;
    g_tipProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hTip, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingTipProc)));
    HWND hLink = Link();
    ::PostMessageA(hLink, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
    ::PostMessageA(hLink, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    ::PostMessageA(hLink, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    // Posted last: posted messages keep their order, so the click is handled before the run ends.
    PostMessage(WM_TEST_END, 55);
  }
};

TEST_F(HyperLinkTest, InAModalRunTheTooltipSeesPointerMessagesAndAClickFollows) {
  // The fixture resets only the launch record, not this list.
  g_relayed.clear();
  DialogTemplate t = MakeLinkTemplate(LinkLayout());
  CModalLinkDialog dlg(t);
  // 55 shows that the posted end message closed the dialog; the watchdog would have given
  // kTimedOut, -2.
  EXPECT_EQ(dlg.DoModal(), 55);
  EXPECT_EQ(g_fakeLaunch.targets, std::vector<std::string>{kAddress});
  std::vector<UINT> expected = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP};
  std::vector<UINT> pointer;
  // Other relayed messages are ignored; these three must appear once each and in the order posted.
  for (UINT m : g_relayed) {
    if (m == WM_MOUSEMOVE || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP) pointer.push_back(m);
  }
  EXPECT_EQ(pointer, expected);
}

}  // namespace
