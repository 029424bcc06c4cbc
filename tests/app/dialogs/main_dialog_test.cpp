// The main dialog and the About box as a user meets them. Each test runs the dialog modally on
// the test's thread while a script thread plays the user: it finds the windows, presses their
// buttons, answers the message boxes and the folder browser, and finally leaves the dialog, so
// the modal loop ends by itself (CloseEverything when a step went wrong).
#include <windows.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>

#include "app/about_dlg.h"
#include "app/clean_app.h"
#include "app/clean_dlg.h"
#include "tests/app/dialogs/screenshot.h"
#include "tests/app/dialogs/text_fit.h"
#include "tests/app/dialogs/window_driver.h"

// The one application object, as in the program (its InitInstance is tested below).
CCleanApp theApp;

namespace {

const char kMainCaption[] = "Quelder Detection & Clean";
const char kAboutCaption[] = "About Quelder removal tool";
const char kExitQuestion[] = "Are you sure you want to exit ?";

std::string ControlText(HWND dlg, int id) { return WindowDriver::Text(GetDlgItem(dlg, id)); }

// Leaves the main dialog with Exit and Yes.
void Leave(HWND main) {
  Click(GetDlgItem(main, IDCANCEL));
  if (AnswerExitQuestion(IDYES).empty()) CloseEverything(main);
}

// The folder browser opened by Select Target: the dialog of this process that holds a tree.
HWND WaitForBrowser(HWND main) {
  HWND found = nullptr;
  WaitUntil([&] {
    for (HWND w : OwnDialogs())
      if (w != main && FindWindowExA(w, nullptr, "SysTreeView32", nullptr)) found = w;
    return found != nullptr;
  });
  if (found) Sleep(100);
  return found;
}

// Chooses `path` in the browser as a user would: typed into its edit box where it has one
// (BIF_EDITBOX); Wine's browser has none, so there the path is selected in the tree.
void ChooseInBrowser(HWND browser, const char* path) {
  if (HWND edit = FindWindowExA(browser, nullptr, "Edit", nullptr)) {
    SendMessageA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path));
  } else {
    SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(path));
  }
  Sleep(100);
  WindowDriver::Press(browser, IDOK);
  WaitUntil([&] { return IsGone(browser); });
}

bool ScanEnabled(HWND main) { return IsWindowEnabled(GetDlgItem(main, IDOK)) != FALSE; }

TEST(MainDialog, StartsReadyToChooseATarget) {
  CCleanDlg dlg;
  ScriptThread user([&] {
    HWND main = WaitForDialog(kMainCaption);
    ASSERT_NE(nullptr, main);
    EXPECT_FALSE(ScanEnabled(main));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(main, IDC_SELECT_TARGET)));
    EXPECT_EQ("Press Scan button to start scan", ControlText(main, IDC_STATUS));
    EXPECT_EQ("Files", std::string(dlg.m_lcResults.GetColumnText(0)));
    EXPECT_EQ(300, dlg.m_lcResults.GetColumnWidth(0));
    EXPECT_EQ("Status", std::string(dlg.m_lcResults.GetColumnText(1)));
    EXPECT_EQ(140, dlg.m_lcResults.GetColumnWidth(1));
    EXPECT_EQ(0, dlg.m_lcResults.GetItemCount());

    // The members that the scan run drives are bound to their controls.
    EXPECT_EQ(GetDlgItem(main, IDC_WEBLINK), dlg.m_linkWeb.m_hWnd);
    EXPECT_EQ(GetDlgItem(main, IDC_STATUS), dlg.m_stStatus.m_hWnd);
    EXPECT_EQ(GetDlgItem(main, IDCANCEL), dlg.m_btnExit.m_hWnd);
    EXPECT_EQ(GetDlgItem(main, IDOK), dlg.m_btnScan.m_hWnd);
    EXPECT_EQ(GetDlgItem(main, IDC_RESULTS), dlg.m_lcResults.m_hWnd);
    EXPECT_EQ("http://www.example.com/", std::string(dlg.m_linkWeb.m_strLink));
    RECT link, room = {0, 0, 215, 8};
    GetWindowRect(dlg.m_linkWeb.m_hWnd, &link);
    MapDialogRect(main, &room);
    EXPECT_LT(link.right - link.left, room.right) << "the link fits its text";
    TextFit linkFit = MeasureTextFit(dlg.m_linkWeb.m_hWnd);
    EXPECT_TRUE(linkFit.Fits()) << "the link shows all of its text: " << Describe(linkFit);

    // The system menu ends with a separator and the About item.
    HMENU menu = GetSystemMenu(main, FALSE);
    int count = GetMenuItemCount(menu);
    ASSERT_GE(count, 2);
    EXPECT_TRUE(GetMenuState(menu, UINT(count - 2), MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(UINT(IDM_ABOUTBOX), GetMenuItemID(menu, count - 1));
    char item[128] = "";
    GetMenuStringA(menu, UINT(count - 1), item, sizeof item, MF_BYPOSITION);
    EXPECT_STREQ("&About Win32.Qeulder.A@mm Clean...", item);

    ASSERT_NE(nullptr, dlg.m_hIcon);
    EXPECT_EQ(LRESULT(dlg.m_hIcon), SendMessageA(main, WM_GETICON, ICON_SMALL, 0));
    EXPECT_EQ(LRESULT(dlg.m_hIcon), SendMessageA(main, WM_GETICON, ICON_BIG, 0));
    EXPECT_EQ(HCURSOR(dlg.m_hIcon), HCURSOR(SendMessageA(main, WM_QUERYDRAGICON, 0, 0)));
    EXPECT_EQ(PLATFORM_NT, dlg.m_nPlatform) << "Wine reports the NT family";
    EXPECT_EQ(0, dlg.m_bStop.load());

    EXPECT_TRUE(SaveScreenshot(main, "main-dialog"));
    Leave(main);
  });
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_EQ(1, dlg.m_bStop.load()) << "a confirmed Exit raises the stop flag";
}

TEST(MainDialog, SelectTargetTakesFoldersAndDriveRootsAndIgnoresTheRest) {
  CCleanDlg dlg;
  ScriptThread user([&] {
    HWND main = WaitForDialog(kMainCaption);
    ASSERT_NE(nullptr, main);
    HWND select = GetDlgItem(main, IDC_SELECT_TARGET);

    // Cancel: nothing changes.
    Click(select);
    HWND browser = WaitForBrowser(main);
    ASSERT_NE(nullptr, browser) << "no folder browser";
    WindowDriver::Press(browser, IDCANCEL);
    WaitUntil([&] { return IsGone(browser); });
    EXPECT_FALSE(ScanEnabled(main));
    EXPECT_STREQ("", dlg.m_szTargetPath);

    // An item without a file-system path (the computer itself) gives no path: ignored.
    Click(select);
    browser = WaitForBrowser(main);
    ASSERT_NE(nullptr, browser);
    LPITEMIDLIST drives = nullptr;
    ASSERT_EQ(S_OK, SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives));
    SendMessageA(browser, BFFM_SETSELECTIONA, FALSE, reinterpret_cast<LPARAM>(drives));
    Sleep(100);
    WindowDriver::Press(browser, IDOK);
    WaitUntil([&] { return IsGone(browser); });
    CoTaskMemFree(drives);
    Sleep(200);
    EXPECT_FALSE(ScanEnabled(main));
    EXPECT_STREQ("", dlg.m_szTargetPath);

    // Columns: the folder chosen, the target it gives. Each replaces the one before.
    const struct {
      const char* chosen;
      const char* target;
    } choices[] = {
        {"C:\\windows", "C:\\windows"},
        {"C:\\", "C:\\"},  // a drive root: three characters, accepted
        {"C:\\windows\\system32", "C:\\windows\\system32"},
    };
    for (const auto& c : choices) {
      Click(select);
      browser = WaitForBrowser(main);
      ASSERT_NE(nullptr, browser) << c.chosen;
      ChooseInBrowser(browser, c.chosen);
      EXPECT_TRUE(WaitUntil([&] { return ScanEnabled(main); }, 3000)) << c.chosen;
      EXPECT_TRUE(WaitUntil([&] { return lstrcmpiA(dlg.m_szTargetPath, c.target) == 0; }, 3000))
          << "chose " << c.chosen << ", target is " << dlg.m_szTargetPath;
    }
    // The rest of the target buffer is zeros.
    size_t length = strlen(dlg.m_szTargetPath);
    bool zeros = true;
    for (size_t i = length; i < sizeof dlg.m_szTargetPath; ++i)
      zeros = zeros && dlg.m_szTargetPath[i] == 0;
    EXPECT_TRUE(zeros);

    Leave(main);
  });
  dlg.DoModal();
}

TEST(MainDialog, ExitEscapeAndTheCloseBoxAskFirst) {
  CCleanDlg dlg;
  ScriptThread user([&] {
    HWND main = WaitForDialog(kMainCaption);
    ASSERT_NE(nullptr, main);
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof gui;
    GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &gui);
    EXPECT_EQ(GetDlgItem(main, IDCANCEL), gui.hwndFocus) << "Exit has the first focus";
    // Columns: how the user leaves. Each is answered No, which keeps the dialog.
    const struct {
      const char* way;
      std::function<void()> leave;
    } ways[] = {
        // Enter presses the focused button, not the template's last default one.
        {"Enter on Exit",
         [&] { PostMessageA(GetDlgItem(main, IDCANCEL), WM_KEYDOWN, VK_RETURN, 0x001C0001); }},
        {"Exit", [&] { Click(GetDlgItem(main, IDCANCEL)); }},
        {"Escape",
         [&] {
           PostMessageA(GetDlgItem(main, IDC_SELECT_TARGET), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
         }},
        {"close box", [&] { PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"close message", [&] { PostMessageA(main, WM_CLOSE, 0, 0); }},
    };
    for (const auto& w : ways) {
      w.leave();
      HWND box = WaitForDialog("Information", 5000);
      if (!box) {  // whatever opened instead must not keep the modal loop running
        ADD_FAILURE() << w.way << ": no question";
        CloseEverything(main);
        return;
      }
      EXPECT_EQ(kExitQuestion, WindowDriver::MessageText(box)) << w.way;
      EXPECT_NE(nullptr, GetDlgItem(box, IDYES)) << w.way;
      EXPECT_NE(nullptr, GetDlgItem(box, IDNO)) << w.way;
      WindowDriver::Press(box, IDNO);
      WaitUntil([&] { return IsGone(box); });
      Sleep(200);
      EXPECT_TRUE(IsWindowVisible(main)) << w.way << ": No must keep the dialog";
      EXPECT_EQ(0, dlg.m_bStop.load()) << w.way;
    }
    Leave(main);
  });
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_EQ(1, dlg.m_bStop.load());
}

// The About box's link, read through the object that the box attached to control 1002.
CHyperLink* AboutLink(HWND about) {
  return dynamic_cast<CHyperLink*>(CWnd::FromHandlePermanent(GetDlgItem(about, IDC_WEBLINK)));
}

// The colour the link's parent gives it in a colour query.
COLORREF LinkColour(HWND about) {
  HDC dc = CreateCompatibleDC(nullptr);
  SendMessageA(about, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
               reinterpret_cast<LPARAM>(GetDlgItem(about, IDC_WEBLINK)));
  COLORREF colour = GetTextColor(dc);
  DeleteDC(dc);
  return colour;
}

TEST(AboutBox, OpensFromTheSystemMenuWithAFreshLinkEveryTime) {
  CCleanDlg dlg;
  theApp.m_pMainWnd = &dlg;  // as InitInstance does: the box is modal over the main window
  ScriptThread user([&] {
    HWND main = WaitForDialog(kMainCaption);
    ASSERT_NE(nullptr, main);
    // The system commands that open the box: the menu item itself, others of its block of 16
    // (the system keeps the low four bits for itself), and one with bits above the low 16.
    const WPARAM commands[] = {IDM_ABOUTBOX, 0x0013, 0x001F, 0x00010014};
    bool first = true;
    for (WPARAM command : commands) {
      PostMessageA(main, WM_SYSCOMMAND, command, 0);
      HWND about = WaitForDialog(kAboutCaption, 5000);
      ASSERT_NE(nullptr, about) << "command " << command;
      EXPECT_FALSE(IsWindowEnabled(main)) << "the main dialog takes no input meanwhile";
      EXPECT_EQ("Win32.Quelder.A@mm & Win32.Quelder.B@mm removal",
                WindowDriver::Text(GetWindow(about, GW_CHILD)));
      CHyperLink* link = AboutLink(about);
      ASSERT_NE(nullptr, link) << "control 1002 is a CHyperLink";
      EXPECT_EQ(0, link->m_bLinkVisited) << "command " << command;
      EXPECT_EQ(RGB(0, 0, 255), LinkColour(about)) << "blue at every opening";
      EXPECT_EQ("http://www.example.com/", std::string(link->m_strLink));
      if (first) {
        // Both lines that the box's font must not cut: the title and the link.
        for (HWND text : {GetWindow(about, GW_CHILD), GetDlgItem(about, IDC_WEBLINK)}) {
          TextFit fit = MeasureTextFit(text);
          EXPECT_TRUE(fit.Fits()) << WindowDriver::Text(text) << ": " << Describe(fit);
        }
        EXPECT_TRUE(SaveScreenshot(about, "about-box"));
      }
      first = false;
      // As after a successful follow, without starting a browser: the next box must not care.
      link->m_bLinkVisited = 1;
      EXPECT_EQ(RGB(128, 0, 128), LinkColour(about));
      Click(GetDlgItem(about, IDOK));
      EXPECT_TRUE(WaitUntil([&] { return !IsWindow(about); }, 5000));
      EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(main) != FALSE; }, 3000))
          << "usable again";
    }

    // Other system commands are the system's: 0x0020 opens nothing, SC_CLOSE asks to exit.
    PostMessageA(main, WM_SYSCOMMAND, 0x0020, 0);
    EXPECT_EQ(nullptr, WaitForDialog(kAboutCaption, 500));
    PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(kExitQuestion, AnswerExitQuestion(IDNO));
    EXPECT_TRUE(IsWindowVisible(main));
    Leave(main);
  });
  dlg.DoModal();
  theApp.m_pMainWnd = nullptr;
}

// Keyboard and mouse input as the devices give it, to the window with the focus or under the
// pointer: the system's own menu handling, not a posted command, has to open the box.
void Key(WORD vk, bool down) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &in, sizeof in);
}
void Press(WORD vk) {
  Key(vk, true);
  Key(vk, false);
}
void ClickAt(POINT at) {
  SetCursorPos(at.x, at.y);
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, in, sizeof in[0]);
}

// The first point along the middle of the caption where the window reports `part`.
bool FindCaptionPart(HWND w, LRESULT part, POINT* at) {
  RECT r;
  GetWindowRect(w, &r);
  int y = r.top + GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
  for (int x = r.left; x < r.right; ++x) {
    if (SendMessageA(w, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == part) {
      *at = {x + 2, y};
      return true;
    }
  }
  return false;
}

// The popup menu window ("#32768") that a menu opens, when it is shown.
bool MenuIsOpen() {
  return FindWindowA("#32768", nullptr) != nullptr &&
         IsWindowVisible(FindWindowA("#32768", nullptr));
}

TEST(AboutBox, OpensFromTheSystemMenuOfTheDrawnFrame) {
  CCleanDlg dlg;
  theApp.m_pMainWnd = &dlg;
  ScriptThread user([&] {
    HWND main = WaitForDialog(kMainCaption);
    ASSERT_NE(nullptr, main);
    SetForegroundWindow(main);
    POINT icon = {0, 0}, close = {0, 0};
    ASSERT_TRUE(FindCaptionPart(main, HTSYSMENU, &icon)) << "a system-menu icon in the caption";
    EXPECT_TRUE(FindCaptionPart(main, HTCLOSE, &close)) << "a close box in the caption";
    // The frame is on the screen: the caption's own colour shows along its middle row.
    HDC screen = GetDC(nullptr);
    bool captionColour = false;
    for (int x = icon.x; x < close.x && !captionColour; ++x) {
      COLORREF c = GetPixel(screen, x, icon.y);
      captionColour = c == GetSysColor(COLOR_ACTIVECAPTION) ||
                      c == GetSysColor(COLOR_INACTIVECAPTION) ||
                      c == GetSysColor(COLOR_GRADIENTACTIVECAPTION) ||
                      c == GetSysColor(COLOR_GRADIENTINACTIVECAPTION);
    }
    ReleaseDC(nullptr, screen);
    EXPECT_TRUE(captionColour) << "the caption is drawn";

    // Columns: how the user opens the system menu; Up and Enter then choose the About item,
    // the last one (Wine puts an "About Wine" item of its own above ours: no mnemonic).
    const struct {
      const char* way;
      std::function<void()> open;
    } ways[] = {
        {"Alt+Space",
         [&] {
           Key(VK_MENU, true);
           Press(VK_SPACE);
           Key(VK_MENU, false);
         }},
        {"a click on the caption's icon", [&] { ClickAt(icon); }},
    };
    for (const auto& w : ways) {
      w.open();
      if (!WaitUntil(MenuIsOpen, 5000)) {
        ADD_FAILURE() << w.way << ": no system menu";
        continue;
      }
      Sleep(100);
      Press(VK_UP);  // from the first item or from none: to the last, ours
      Press(VK_RETURN);
      HWND about = WaitForDialog(kAboutCaption, 5000);
      if (!about) {
        ADD_FAILURE() << w.way << ": the About item opened nothing";
        Press(VK_ESCAPE);
        Press(VK_ESCAPE);
        continue;
      }
      Click(GetDlgItem(about, IDOK));
      EXPECT_TRUE(WaitUntil([&] { return !IsWindow(about); }, 5000)) << w.way;
      EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(main) != FALSE; }, 3000)) << w.way;
      Sleep(600);  // two clicks on the icon in a row would be a double click, which closes
    }
    CloseEverything(main);
  });
  dlg.DoModal();
  theApp.m_pMainWnd = nullptr;
}

TEST(Application, RunsTheMainDialogAndEndsWithIt) {
  ScriptThread user([&] {
    HWND main = WaitForDialog(kMainCaption);
    ASSERT_NE(nullptr, main);
    CWnd* mainWnd = theApp.m_pMainWnd;
    EXPECT_TRUE(mainWnd != nullptr && mainWnd->m_hWnd == main)
        << "the dialog is the main window while it runs";
    EXPECT_NE(nullptr, dynamic_cast<CCleanDlg*>(mainWnd));
    Leave(main);
  });
  EXPECT_FALSE(theApp.InitInstance()) << "no message loop after the dialog";
}

}  // namespace
