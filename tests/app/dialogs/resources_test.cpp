// The resources as built: both dialog templates control by control, read from the template and
// checked again on the windows that a plain dialog procedure makes of them; the About item's
// text, the icon, the version resource, and the shipped program's application manifest.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "res/resource.h"
#include "tests/app/dialogs/dialog_resource.h"

namespace {

// Every control row starts from these two bits because the templates carry both on each control.
// The style comparison is exact, so a row that forgot them would fail.
const DWORD kChild = WS_CHILD | WS_VISIBLE;

// One expected control. Rows are matched to the template by position, not by id, because
// IDC_STATIC stands on several controls of one dialog and cannot pick one out.
struct ControlRow {
  int id;
  const char* className;
  const char* text;
  int x, y, cx, cy;
  DWORD style;  // the whole style, child and visible included
};

// The text is compared character by character, so the line break and the run of blanks that
// indents the second name belong to the expected value. Changing the padding in the resource means
// changing it here as well.
const char kDetects[] =
    "Detects and removes: Win32.Quelder.A@mm\n                                    "
    "Win32.Quelder.B@mm";

// Columns: id, class, text, position and size in dialog units, style. In template order.
const ControlRow kMainControls[] = {
    {IDOK, "Button", "Sca&n", 249, 23, 54, 14,
     kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | WS_DISABLED},
    {IDCANCEL, "Button", "&Exit", 249, 39, 54, 14, kChild | BS_PUSHBUTTON | WS_TABSTOP},
    {IDC_STATIC, "Static", kDetects, 7, 7, 197, 17, kChild | SS_LEFT | WS_GROUP},
    {IDC_RESULTS, "SysListView32", "List1", 7, 100, 296, 63,
     kChild | LVS_REPORT | WS_BORDER | WS_TABSTOP},
    {IDC_STATUS, "Static", "Static", 7, 87, 296, 8, kChild | SS_LEFT | WS_GROUP},
    {IDC_STATIC, "Static",
     "For a complete protection against viruses please download Tesslor from:", 7, 44, 186, 16,
     kChild | SS_LEFT | WS_GROUP},
    {IDC_STATIC, "Static", "", 7, 37, 219, 1, kChild | SS_ETCHEDHORZ},
    {IDC_STATIC, "Static", "", 7, 80, 219, 1, kChild | SS_ETCHEDHORZ},
    {IDC_WEBLINK, "Static", "http://www.example.com/", 7, 65, 215, 8, kChild | SS_LEFT | WS_GROUP},
    {IDC_SELECT_TARGET, "Button", "&Select Target", 249, 7, 54, 14,
     kChild | BS_DEFPUSHBUTTON | WS_TABSTOP},
};

// The first row needs SS_NOPREFIX because its text holds a single "&"; without that style a static
// would take the sign as an underline mark and not draw it. The icon row's text is the resource
// number in "#" form, not a caption.
const ControlRow kAboutControls[] = {
    {IDC_STATIC, "Static", "Win32.Quelder.A@mm & Win32.Quelder.B@mm removal", 40, 10, 179, 8,
     kChild | SS_LEFT | SS_NOPREFIX | WS_GROUP},
    {IDC_STATIC, "Static", "Copyright (C) 2026", 40, 21, 119, 8, kChild | SS_LEFT | WS_GROUP},
    {IDOK, "Button", "OK", 221, 7, 50, 14, kChild | BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
    {IDC_STATIC, "Static", "#128", 7, 7, 21, 20, kChild | SS_ICON},
    {IDC_WEBLINK, "Static", "http://www.example.com/", 40, 32, 101, 8, kChild | SS_LEFT | WS_GROUP},
};

// One expected dialog. The controls pointer borrows one of the static tables above and count is
// its length, so a control added to a table is picked up without another edit.
struct DialogRow {
  int id;
  // Whether the template uses the extended format. The main dialog does and the About box does
  // not, so the reader has to cope with both layouts.
  bool extended;
  const char* caption;
  int cx, cy;
  DWORD style, exStyle;
  const ControlRow* controls;
  size_t count;
};

const DialogRow kDialogs[] = {
    {IDD_MAIN_DIALOG, true, "Quelder Detection & Clean", 310, 170,
     WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, WS_EX_APPWINDOW,
     kMainControls, sizeof kMainControls / sizeof kMainControls[0]},
    {IDD_ABOUTBOX, false, "About Quelder removal tool", 278, 55,
     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, kAboutControls,
     sizeof kAboutControls / sizeof kAboutControls[0]},
};

// Styles are compared as text so that a failure prints bits in hexadecimal. Zero padding to eight
// digits keeps the two values aligned: 0x50 becomes 0x00000050. The result takes ten characters
// and a terminator, which the buffer holds.
std::string Hex(DWORD v) {
  char s[16];
  std::snprintf(s, sizeof s, "0x%08lx", static_cast<unsigned long>(v));
  return s;
}

TEST(DialogTemplates, HoldEveryControlAsSpecified) {
  for (const DialogRow& d : kDialogs) {
    SCOPED_TRACE("template " + std::to_string(d.id));
    DialogResource t;
    // A fatal check, since everything below reads what this call fills in.
    ASSERT_TRUE(LoadDialogResource(d.id, &t));
    EXPECT_EQ(d.extended, t.extended);
    EXPECT_EQ(Hex(d.style), Hex(t.style));
    EXPECT_EQ(Hex(d.exStyle), Hex(t.exStyle));
    EXPECT_EQ(0, t.x);
    EXPECT_EQ(0, t.y);
    EXPECT_EQ(d.cx, t.cx);
    EXPECT_EQ(d.cy, t.cy);
    EXPECT_EQ(d.caption, t.caption);
    EXPECT_EQ(8, t.pointSize);
    EXPECT_EQ("MS Sans Serif", t.typeface);
    // Fatal as well: the loop indexes the items by the table's count, and a shorter template would
    // be read past its end.
    ASSERT_EQ(d.count, t.items.size());
    for (size_t i = 0; i < d.count; ++i) {
      const ControlRow& want = d.controls[i];
      const DialogResourceItem& got = t.items[i];
      SCOPED_TRACE("control #" + std::to_string(i + 1) + " id " + std::to_string(want.id));
      EXPECT_EQ(want.id, got.id);
      EXPECT_EQ(0, lstrcmpiA(want.className, got.className.c_str()))  // class names ignore case
          << want.className << " / " << got.className;
      EXPECT_EQ(want.text, got.text);
      EXPECT_EQ(want.x, got.x);
      EXPECT_EQ(want.y, got.y);
      EXPECT_EQ(want.cx, got.cx);
      EXPECT_EQ(want.cy, got.cy);
      EXPECT_EQ(Hex(want.style), Hex(got.style));
      // No row has a column for the extended style, because each control is expected to have none.
      EXPECT_EQ(Hex(0), Hex(got.exStyle));
    }
  }
}

// Answering TRUE to WM_INITDIALOG leaves the first focus to the dialog manager, and FALSE to all
// else leaves the default processing in charge. Nothing here changes a text or a position, so the
// windows show just what the template gave them.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG;
}

TEST(DialogTemplates, MakeTheControlsWhereTheTemplatesSay) {
  // The list view's class must be registered before the dialog is made; a template that names an
  // unknown class makes the creation fail.
  INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES};
  ASSERT_TRUE(InitCommonControlsEx(&icc));
  for (const DialogRow& d : kDialogs) {
    SCOPED_TRACE("template " + std::to_string(d.id));
    // Made modeless, so the call returns at once with the window and no message loop is needed.
    // The test owns the window and destroys it at the end of each round.
    HWND dlg = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(d.id), nullptr,
                                  PlainDialogProc, 0);
    ASSERT_NE(nullptr, dlg);
    char caption[128];
    GetWindowTextA(dlg, caption, sizeof caption);
    EXPECT_STREQ(d.caption, caption);
    // Only the main template carries WS_VISIBLE. The About box must stay hidden here, because
    // creating a modeless dialog does not show it unless its template says so.
    EXPECT_EQ(d.id == IDD_MAIN_DIALOG, (GetWindowLongA(dlg, GWL_STYLE) & WS_VISIBLE) != 0);
    EXPECT_EQ(0, GetWindowLongA(dlg, GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));

    // Template order is the order of the child windows.
    HWND child = GetWindow(dlg, GW_CHILD);
    // The table and the sibling chain advance together. After the last row, child holds the window
    // that follows, which must be null; that is how the check after the loop finds surplus
    // controls.
    for (size_t i = 0; i < d.count; ++i, child = GetWindow(child, GW_HWNDNEXT)) {
      const ControlRow& want = d.controls[i];
      SCOPED_TRACE("control #" + std::to_string(i + 1) + " id " + std::to_string(want.id));
      ASSERT_NE(nullptr, child);
      // A template can hold the id as 16 bits, so -1 may come back as 65535. Cutting the value to
      // a signed 16-bit number turns 65535 into -1 again and leaves small positive ids as they
      // are.
      EXPECT_EQ(want.id, int(int16_t(GetDlgCtrlID(child))));
      char cls[64], text[256];
      GetClassNameA(child, cls, sizeof cls);
      // Unlike the template check, this comparison minds case: the system returns the class name
      // as it was registered, and the table uses that spelling.
      EXPECT_STREQ(want.className, cls);
      // The exact styles are checked on the template; the windows must carry them too, except
      // that the dialog manager moves the default-button style between buttons.
      DWORD style = DWORD(GetWindowLongA(child, GWL_STYLE));
      bool isStatic = std::strcmp(want.className, "Static") == 0;
      DWORD typeMask = isStatic ? DWORD(SS_TYPEMASK) : DWORD(BS_TYPEMASK);
      // The type bits are taken out and the rest must all be present; further bits on the window
      // are allowed. For the list view the button mask also removes LVS_REPORT, so its view type
      // is checked on the template alone.
      DWORD required = want.style & ~typeMask;
      if (std::strcmp(want.className, "SysListView32") == 0) {
        // The list view trades its border for a client edge.
        EXPECT_TRUE((style & WS_BORDER) || (GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE));
        // Either form of border was accepted just above, so WS_BORDER must not be demanded a
        // second time.
        required &= ~DWORD(WS_BORDER);
      }
      EXPECT_EQ(Hex(required), Hex(style & required));
      if (isStatic) {
        // The dialog manager does not move a static's type about as it does a button's, so here
        // the type has to match exactly.
        EXPECT_EQ(want.style & SS_TYPEMASK, style & SS_TYPEMASK);
      }
      if (isStatic && (want.style & SS_TYPEMASK) == SS_ICON) {
        // An icon static has no caption to compare with "#128". A non-zero handle shows that the
        // icon the number refers to was found and loaded.
        EXPECT_NE(0, SendMessageA(child, STM_GETICON, 0, 0)) << "the icon is shown";
      } else if (std::strcmp(want.className, "SysListView32") != 0) {
        GetWindowTextA(child, text, sizeof text);
        EXPECT_STREQ(want.text, text);
      }
      // The dialog manager converts position and size each on its own.
      RECT expected = {want.x, want.y, want.cx, want.cy};
      // Right and bottom carry width and height, not corners, so that each is rounded separately.
      // With a horizontal base unit of 6, x 7 becomes 11 and width 197 becomes 296, ending at 307;
      // a right edge of 204 converted as a corner would give 306.
      MapDialogRect(dlg, &expected);
      RECT actual;
      GetWindowRect(child, &actual);
      // The rectangle comes in screen coordinates and is moved into the dialog's client area as
      // two points, the same origin that template positions count from.
      MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&actual), 2);
      EXPECT_EQ(expected.left, actual.left);
      EXPECT_EQ(expected.top, actual.top);
      // An icon static takes the icon's size; an etched line gets a frame around the line.
      DWORD type = want.style & SS_TYPEMASK;
      // The test for a static comes first because these bits mean something else in the style of a
      // button or a list view. Positions are checked for every control, sizes only where the
      // control keeps the one it was given.
      if (!isStatic || (type != SS_ICON && type != SS_ETCHEDHORZ)) {
        EXPECT_EQ(expected.right, actual.right - actual.left);
        EXPECT_EQ(expected.bottom, actual.bottom - actual.top);
      }
    }
    EXPECT_EQ(nullptr, child) << "no controls beyond the table";
    DestroyWindow(dlg);
  }
}

TEST(Resources, AboutItemText) {
  char text[128] = "";
  // LoadStringA returns the characters copied without the terminator, so 34 is the length of the
  // whole text below, "&" and dots included.
  EXPECT_EQ(34, LoadStringA(GetModuleHandleA(nullptr), IDS_ABOUTBOX, text, sizeof text));
  EXPECT_STREQ("&About Win32.Qeulder.A@mm Clean...", text);
}

TEST(Resources, IconHasA16And32ImageOf16Colours) {
  HRSRC res = FindResourceA(nullptr, MAKEINTRESOURCEA(IDR_MAINFRAME),
                            MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */);
  ASSERT_NE(nullptr, res);
  // The pointer leads into the loaded module itself, so there is nothing to free.
  const BYTE* dir = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, res)));
  // Six bytes of header and two entries of 14 make 34. The size is checked before the bytes are
  // read, so a truncated directory fails here.
  ASSERT_GE(SizeofResource(nullptr, res), 6u + 2 * 14);
  // The count is a little-endian 16-bit number at offset 4, put together from bytes so that
  // alignment does not matter.
  ASSERT_EQ(2, dir[4] | dir[5] << 8) << "two images";
  for (int i = 0; i < 2; ++i) {
    const BYTE* e = dir + 6 + 14 * i;  // width, height, colours, reserved, planes, bits, size, id
    // The shift gives 16 for the first entry and 32 for the second, so the order of the images is
    // checked along with their sizes. Four bits a pixel, read below, agree with the 16 colours.
    EXPECT_EQ(16 << i, e[0]);
    EXPECT_EQ(16 << i, e[1]);
    EXPECT_EQ(16, e[2]);
    EXPECT_EQ(4, e[6] | e[7] << 8);
  }
  for (int size : {16, 32}) {
    HICON icon = static_cast<HICON>(LoadImageA(
        GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINFRAME), IMAGE_ICON, size, size, 0));
    EXPECT_NE(nullptr, icon) << size;
    // Loaded without LR_SHARED, the icon belongs to the caller and must be destroyed.
    if (icon) DestroyIcon(icon);
  }
}

// Reads one entry of the running program's version strings. Each way to fail gives its own text in
// brackets, so an entry expected to be empty still has to exist: a missing one returns
// "(missing)", not an empty string.
std::string VersionString(const std::string& name) {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  DWORD ignored = 0, size = GetFileVersionInfoSizeA(path, &ignored);
  if (size == 0) return "(no version resource)";
  std::string data(size, '\0');
  if (!GetFileVersionInfoA(path, 0, size, &data[0])) return "(unreadable)";
  void* value = nullptr;
  UINT length = 0;
  // The path must name the language block exactly as the resource does; with another block no
  // entry is found.
  std::string query = "\\StringFileInfo\\040904b0\\" + name;
  if (!VerQueryValueA(data.data(), query.c_str(), &value, &length)) return "(missing)";
  // The value points into data, which ends with this function, so the text is copied out. A length
  // of zero means the entry is there without text.
  return length ? std::string(static_cast<const char*>(value)) : std::string();
}

TEST(Resources, VersionStrings) {
  // Columns: entry, its text.
  const struct {
    const char* name;
    const char* value;
  } rows[] = {
      {"FileDescription", "Anti Win32.Quelder.A@mm"},
      {"ProductName", "Win32.Quelder.A@mm removal"},
      {"FileVersion", "1, 0, 0, 1"},
      {"ProductVersion", "1, 0, 0, 1"},
      {"InternalName", "QuelderClean"},
      {"OriginalFilename", "QuelderClean.exe"},
      {"LegalCopyright", "Copyright (C) 2026"},
      {"Comments", ""},
      {"CompanyName", ""},
      {"LegalTrademarks", ""},
      {"PrivateBuild", ""},
      {"SpecialBuild", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(r.value, VersionString(r.name)) << r.name;

  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  DWORD ignored = 0, size = GetFileVersionInfoSizeA(path, &ignored);
  std::string data(size, '\0');
  ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, &data[0]));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(0x00010000u, fixed->dwFileVersionMS);
  EXPECT_EQ(0x00000001u, fixed->dwFileVersionLS);
  EXPECT_EQ(0x00010000u, fixed->dwProductVersionMS);
  EXPECT_EQ(0x00000001u, fixed->dwProductVersionLS);
}

// The manifest as the system reads it: an activation context made from the shipped program's
// manifest resource (which fails on a manifest that is not well formed), asking for an
// administrator's rights. The text is checked too, for the namespace that XP accepts.
TEST(Resources, ProgramManifestAsksForAnAdministrator) {
  // Mapped as data, the program's resources can be read without running any of its code.
  HMODULE program = LoadLibraryExA(QC_TOOL_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(nullptr, program) << QC_TOOL_EXE;
  HRSRC res = FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24) /* RT_MANIFEST */);
  ASSERT_NE(nullptr, res) << "no manifest resource";
  // The copy must be made before the library is freed, because the resource's memory goes with the
  // mapping. The size is passed since a resource has no terminating zero.
  std::string text(static_cast<const char*>(LockResource(LoadResource(program, res))),
                   SizeofResource(program, res));
  FreeLibrary(program);
  EXPECT_NE(std::string::npos, text.find("<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v2\">"));
  EXPECT_NE(std::string::npos, text.find("level=\"requireAdministrator\""));

  ACTCTXA request = {};
  request.cbSize = sizeof request;
  // Without this flag the resource name below is ignored. It names the same manifest, number 1,
  // whose text was just checked.
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = QC_TOOL_EXE;
  request.lpResourceName = MAKEINTRESOURCEA(1);
  HANDLE context = CreateActCtxA(&request);
  // This call reports failure with INVALID_HANDLE_VALUE, so a comparison with null would miss it.
  ASSERT_NE(INVALID_HANDLE_VALUE, context) << "the manifest was refused: " << GetLastError();
  ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION runLevel = {};
  SIZE_T written = 0;
  EXPECT_TRUE(QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext, &runLevel,
                           sizeof runLevel, &written));
  EXPECT_EQ(ACTCTX_RUN_LEVEL_REQUIRE_ADMIN, runLevel.RunLevel);
  // The manifest must not ask for access to the windows of more privileged programs, which is a
  // request separate from the run level.
  EXPECT_FALSE(runLevel.UiAccess);
  ReleaseActCtx(context);
}

}  // namespace
