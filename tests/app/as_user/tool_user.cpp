/*
 * Drives another process's dialogs through synthesized mouse and keyboard input and reads their
 * contents back. Start or Attach comes first: it sets the process handle, process id and main
 * dialog that the other steps search and read with. Clicks go through ClickAt, which fronts the
 * window before injecting input, and most steps then poll with WaitFor until the effect shows.
 * Tree and list contents are fetched by placing a structure in memory allocated inside the target,
 * sending the message with that remote address, and copying the answer back.
 */
#include "tests/app/as_user/tool_user.h"

#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "res/resource.h"

namespace asuser {
namespace {

// Windows are looked up by these captions and the question is compared whole, so the texts must
// match what the program shows.
const char kMainCaption[] = "Quelder Detection & Clean";
const char kBoxCaption[] = "Information";
const char kExitQuestion[] = "Are you sure you want to exit ?";
// Bounds a cross-process send, so a hung program makes the call fail instead of blocking the
// caller.
constexpr UINT kSendTimeoutMs = 5000;

// Memory inside the program's process. Messages of the list, tree and browser carry raw
// pointers, which the system does not carry across processes: their structures and text
// buffers must live in the program's own address space.
class RemoteMemory {
 public:
  // The process handle is borrowed and must stay open until the destructor has freed the block. A
  // failed allocation leaves base_ null, which ok() reports.
  RemoteMemory(HANDLE process, SIZE_T size) : process_(process), size_(size) {
    base_ = static_cast<char*>(
        VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  }
  ~RemoteMemory() {
    // MEM_RELEASE requires a size of 0 and frees the whole reservation.
    if (base_ != nullptr) VirtualFreeEx(process_, base_, 0, MEM_RELEASE);
  }
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;

  bool ok() const { return base_ != nullptr; }
  HANDLE process() const { return process_; }
  char* at(SIZE_T offset) const { return base_ + offset; }
  bool Write(SIZE_T offset, const void* data, SIZE_T n) const {
    SIZE_T done = 0;
    // Testing n against size_ first keeps size_ - n from wrapping, as SIZE_T is unsigned. In a
    // block of 1024, 512 bytes fit at offset 512 but not at 513. A partial copy counts as failure.
    return n <= size_ && offset <= size_ - n &&
           WriteProcessMemory(process_, base_ + offset, data, n, &done) && done == n;
  }
  bool Read(SIZE_T offset, void* data, SIZE_T n) const {
    SIZE_T done = 0;
    return n <= size_ && offset <= size_ - n &&
           ReadProcessMemory(process_, base_ + offset, data, n, &done) && done == n;
  }

 private:
  HANDLE process_;
  SIZE_T size_;
  char* base_;
};

// False means the message timed out or could not be delivered, and *result is then untouched. A
// message that was answered with 0 still returns true, so callers that need success test the
// result as well.
bool Send(HWND w, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  DWORD_PTR r = 0;
  if (!SendMessageTimeoutA(w, msg, wp, lp, SMTO_NORMAL, kSendTimeoutMs, &r)) return false;
  if (result != nullptr) *result = static_cast<LRESULT>(r);
  return true;
}

// Gives "" both for a window without text and for one that did not answer; text beyond 1023
// characters is cut.
std::string WindowText(HWND w) {
  char text[1024] = "";
  DWORD_PTR n = 0;
  // WM_GETTEXT is one of the messages the system copies across processes.
  if (!SendMessageTimeoutA(w, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_NORMAL,
                           kSendTimeoutMs, &n)) {
    return "";
  }
  text[sizeof text - 1] = '\0';
  return text;
}

DWORD ProcessOf(HWND w) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  return pid;
}

// SendInput returns how many events it inserted, so a smaller number means that part of the input
// was blocked.
bool SendInputs(INPUT* inputs, UINT n) { return SendInput(n, inputs, sizeof(INPUT)) == n; }

void BringToFront(HWND top) {
  // Windows may refuse the foreground change, so the result is not relied on; ClickAt checks what
  // really lies under the point.
  SetForegroundWindow(top);
  SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The folders of a path from its drive down: "C:\\a\\b\\" gives {"C:", "a", "b"}.
std::vector<std::string> PathComponents(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '\\') {
      // Skipping empty parts lets doubled and trailing backslashes pass without producing a
      // nameless folder.
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

bool ContainsNoCase(const std::string& text, const std::string& part) {
  std::string t = text, p = part;
  // The cast to unsigned char matters: tolower is undefined for the negative values that a signed
  // char gives for non-ASCII letters.
  for (char& c : t) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  for (char& c : p) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return t.find(p) != std::string::npos;
}

// The folder browser's tree, read across the process boundary. Item handles are the tree's
// own values; structures and text travel through memory of the program's process.
class RemoteTree {
 public:
  // One block serves every call: the structure or rectangle sits at offset 0 and item text at 512.
  // Each call overwrites the previous answer, so results are copied out before returning.
  RemoteTree(HANDLE process, HWND tree) : tree_(tree), mem_(process, 1024) {}

  HWND window() const { return tree_; }
  HTREEITEM Root() const { return Next(nullptr, TVGN_ROOT); }
  HTREEITEM Selected() const { return Next(nullptr, TVGN_CARET); }

  std::vector<HTREEITEM> Children(HTREEITEM item) const {
    std::vector<HTREEITEM> children;
    // A send that fails looks like the end of the siblings, so the list may then be short.
    for (HTREEITEM c = Next(item, TVGN_CHILD); c != nullptr; c = Next(c, TVGN_NEXT)) {
      children.push_back(c);
    }
    return children;
  }

  bool IsExpanded(HTREEITEM item) const {
    TVITEMA tv = {};
    return Get(item, TVIF_STATE, &tv) && (tv.state & TVIS_EXPANDED) != 0;
  }

  std::string Text(HTREEITEM item) const {
    TVITEMA tv = {};
    char text[512] = "";
    if (!Get(item, TVIF_TEXT, &tv)) return "";
    // The tree may answer with a pointer to text of its own, also in its process.
    SIZE_T done = 0;
    if (!ReadProcessMemory(mem_.process(), tv.pszText, text, sizeof text - 1, &done)) return "";
    text[sizeof text - 1] = '\0';
    return text;
  }

  // The item's text rectangle in screen coordinates.
  bool ScreenRect(HTREEITEM item, RECT* r) const {
    // The tree reads the item's handle from the rectangle it is given.
    if (!mem_.Write(0, &item, sizeof item)) return false;
    LRESULT ok = 0;
    // TRUE asks for the rectangle of the label alone, not the whole row, so that its centre is a
    // point on the item's text. The tree answers 0 when the item is not visible.
    if (!Send(tree_, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(mem_.at(0)), &ok) || !ok ||
        !mem_.Read(0, r, sizeof *r)) {
      return false;
    }
    // A null destination means the screen, and the RECT is converted as two points.
    MapWindowPoints(tree_, nullptr, reinterpret_cast<POINT*>(r), 2);
    return true;
  }

 private:
  // Null stands for both "no such item" and a failed send.
  HTREEITEM Next(HTREEITEM item, WPARAM how) const {
    LRESULT next = 0;
    if (!Send(tree_, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item), &next)) return nullptr;
    return reinterpret_cast<HTREEITEM>(next);
  }

  // The structure crosses as raw bytes, so both processes must share its layout, which means the
  // same bitness. On success *tv holds the tree's answer, and its pszText is an address in the
  // program's process that must not be dereferenced here.
  bool Get(HTREEITEM item, UINT mask, TVITEMA* tv) const {
    constexpr SIZE_T kTextAt = 512;
    tv->mask = mask | TVIF_HANDLE;
    tv->hItem = item;
    tv->stateMask = TVIS_EXPANDED;
    tv->pszText = mem_.at(kTextAt);
    tv->cchTextMax = 511;
    const char empty = '\0';
    LRESULT ok = 0;
    // The leading zero byte makes the buffer read as empty text if the tree writes nothing there.
    return mem_.Write(0, tv, sizeof *tv) && mem_.Write(kTextAt, &empty, 1) &&
           Send(tree_, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(mem_.at(0)), &ok) && ok &&
           mem_.Read(0, tv, sizeof *tv);
  }

  HWND tree_;
  RemoteMemory mem_;
};

}  // namespace

// The point is in screen coordinates, and the window must be the very one under it: a child or a
// covering window at that point makes the click fail rather than land elsewhere.
bool ClickAt(HWND window, POINT at) {
  HWND top = GetAncestor(window, GA_ROOT);
  if (top == nullptr) return false;
  // Another window may stand over this one: bring it up until the point is its own.
  bool reachable = WaitFor(
      [&] {
        BringToFront(top);
        return WindowFromPoint(at) == window;
      },
      2000);
  if (!reachable) return false;
  const int cx = GetSystemMetrics(SM_CXSCREEN);
  const int cy = GetSystemMetrics(SM_CYSCREEN);
  INPUT in[3] = {};
  for (INPUT& i : in) i.type = INPUT_MOUSE;
  // Absolute mouse positions run from 0 to 65535 across the primary screen, whatever its size. On
  // a screen 1920 wide, x = 960 becomes 960 * 65535 / 1919, rounded to 32785, and the last pixel,
  // 1919, becomes 65535.
  in[0].mi.dx = MulDiv(at.x, 65535, cx - 1);
  in[0].mi.dy = MulDiv(at.y, 65535, cy - 1);
  in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  // The move goes out on its own, with a short pause, so the pointer is in place before the button
  // goes down.
  if (!SendInputs(in, 1)) return false;
  Sleep(30);
  return SendInputs(in + 1, 2);
}

bool ClickAtCentre(HWND window) {
  RECT r;
  if (!GetWindowRect(window, &r)) return false;
  return ClickAt(window, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// True means that both key events were queued, not that the window acted on them; ChooseInBrowser
// confirms its presses by watching the tree.
bool PressKey(HWND topLevel, WORD vk) {
  BringToFront(topLevel);
  Sleep(50);
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[1].ki.wVk = vk;
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  return SendInputs(in, 2);
}

ToolUser::~ToolUser() {
  if (process_ != nullptr) {
    // A process begun by Start is ended here if it still runs; one taken over by Attach is left
    // running and just loses our handle. TerminateProcess returns before the process is gone,
    // hence the wait.
    if (started_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_, 1);
      WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
  }
}

bool ToolUser::Start(const std::string& program, DWORD timeoutMs) {
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  // The quotes keep a path with spaces together as one argument, and the vector supplies the
  // writable buffer that CreateProcess asks for.
  std::string commandLine = "\"" + program + "\"";
  std::vector<char> cmd(commandLine.begin(), commandLine.end());
  cmd.push_back('\0');
  if (!CreateProcessA(program.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &si, &pi)) {
    return false;
  }
  CloseHandle(pi.hThread);
  // These are set before the wait because FindDialog filters by pid_. If the dialog does not
  // appear in time, started_ already lets the destructor end the process.
  process_ = pi.hProcess;
  pid_ = pi.dwProcessId;
  started_ = true;
  return WaitFor([&] { return (main_ = FindDialog(kMainCaption, nullptr)) != nullptr; }, timeoutMs);
}

bool ToolUser::Attach(DWORD timeoutMs) {
  HWND found = nullptr;
  // No process id is known yet, so the class of standard dialogs and the caption alone decide
  // which window is taken.
  if (!WaitFor([&] { return (found = FindWindowA("#32770", kMainCaption)) != nullptr; },
               timeoutMs)) {
    return false;
  }
  pid_ = ProcessOf(found);
  // The VM rights serve the remote memory and SYNCHRONIZE serves WaitForEnd.
  process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE |
                             PROCESS_QUERY_INFORMATION | SYNCHRONIZE,
                         FALSE, pid_);
  main_ = found;
  return process_ != nullptr;
}

HWND ToolUser::FindDialog(const char* caption, HWND except) const {
  HWND w = nullptr;
  // Passing the last window found resumes the search behind it, and the null at the start begins
  // at the top of the Z order. Windows of other processes with the same caption are passed over.
  while ((w = FindWindowExA(nullptr, w, "#32770", caption)) != nullptr) {
    if (w != except && ProcessOf(w) == pid_ && IsWindowVisible(w)) return w;
  }
  return nullptr;
}

HWND ToolUser::WaitForBrowser(DWORD timeoutMs) const {
  HWND found = nullptr;
  WaitFor(
      [&] {
        HWND w = nullptr;
        while ((w = FindWindowExA(nullptr, w, "#32770", nullptr)) != nullptr) {
          // The browser is recognised by owning a tree as a direct child, so its caption does not
          // matter.
          if (w != main_ && ProcessOf(w) == pid_ && IsWindowVisible(w) &&
              FindWindowExA(w, nullptr, "SysTreeView32", nullptr) != nullptr) {
            found = w;
            return true;
          }
        }
        return false;
      },
      timeoutMs);
  if (found != nullptr) Sleep(200);  // let it fill its tree
  return found;
}

bool ToolUser::Press(int id) {
  HWND button = GetDlgItem(main_, id);
  // A message box just answered is hidden before the dialog takes input again: a click in
  // between would be lost.
  WaitFor([&] { return IsWindowEnabled(main_) != FALSE; }, 2000);
  return button != nullptr && ClickAtCentre(button);
}

bool ToolUser::Raise() {
  RECT r;
  if (!GetWindowRect(main_, &r)) return false;
  // The point is halfway along the title bar: with the top at 100, a frame of 4 and a caption of
  // 22, y is 100 + 4 + 11 = 115. The title bar belongs to the dialog itself, so ClickAt finds
  // main_ under the point and not a child control.
  const POINT caption = {(r.left + r.right) / 2,
                         r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
  return ClickAt(main_, caption);
}

// The steps depend on each other and each waits for a visible effect before the next. A failure
// returns at once and may leave the browser open; error must not be null.
bool ToolUser::SelectTarget(const std::string& folder, std::string* error) {
  if (!Press(IDC_SELECT_TARGET)) {
    *error = "could not click Select Target";
    return false;
  }
  HWND browser = WaitForBrowser(30000);
  if (browser == nullptr) {
    *error = "no folder browser opened";
    return false;
  }
  if (!ChooseInBrowser(browser, folder, error)) return false;
  if (!ClickAtCentre(GetDlgItem(browser, IDOK))) {
    *error = "could not click the browser's OK";
    return false;
  }
  if (!WaitFor([&] { return !IsWindow(browser) || !IsWindowVisible(browser); }, 5000)) {
    *error = "the browser stayed open after OK";
    return false;
  }
  // The Scan button becoming enabled is the sign that the program accepted the folder.
  if (!WaitFor([&] { return IsEnabled(IDOK); }, 3000)) {
    *error = "Scan was not enabled by the choice";
    return false;
  }
  return true;
}

// Before each step, `at` is both the selected item and the parent of the next folder. For "C:\\a"
// the steps are "My Computer", "C:" and "a"; the first two match anywhere in a label, later ones
// must equal the whole name, ignoring case.
bool ToolUser::ChooseInBrowser(HWND browser, const std::string& folder, std::string* error) {
  HWND treeWindow = FindWindowExA(browser, nullptr, "SysTreeView32", nullptr);
  if (treeWindow == nullptr) {
    *error = "the folder browser shows no tree";
    return false;
  }
  RemoteTree tree(process_, treeWindow);
  // The user clicks the tree's top item (the desktop), then opens one folder below the other
  // with the keyboard: Right opens the selected folder, Down walks to the wanted child.
  HTREEITEM at = tree.Root();
  RECT r;
  if (at == nullptr || !tree.ScreenRect(at, &r) ||
      !ClickAt(treeWindow, {(r.left + r.right) / 2, (r.top + r.bottom) / 2}) ||
      !WaitFor([&] { return tree.Selected() == at; }, 3000)) {
    *error = "could not click the top item of the browser's tree";
    return false;
  }
  // Below the desktop: the computer, the path's drive ("C:" within a label such as
  // "System (C:)"), then the path's folders by their names.
  std::vector<std::string> steps = PathComponents(folder);
  steps.insert(steps.begin(), "My Computer");
  for (size_t step = 0; step < steps.size(); ++step) {
    const std::string& wanted = steps[step];
    // Right is pressed just on a closed item: on an open one it would move the selection to the
    // first child and upset the count of Downs below.
    if (!tree.IsExpanded(at)) {
      if (!PressKey(browser, VK_RIGHT) || !WaitFor([&] { return tree.IsExpanded(at); }, 3000)) {
        *error = "could not open \"" + tree.Text(at) + "\" in the browser";
        return false;
      }
    }
    // Read after opening, since a folder browser adds a folder's children when it is expanded.
    const std::vector<HTREEITEM> children = tree.Children(at);
    size_t index = 0;
    std::string seen;
    // The first match wins; the labels passed on the way are kept for the error message.
    for (; index < children.size(); ++index) {
      const std::string text = tree.Text(children[index]);
      seen += " \"" + text + "\"";
      const bool found =
          step <= 1 ? ContainsNoCase(text, wanted) : lstrcmpiA(text.c_str(), wanted.c_str()) == 0;
      if (found) break;
    }
    if (index == children.size()) {
      *error = "the browser shows no \"" + wanted + "\" under \"" + tree.Text(at) + "\"; it shows" +
               seen;
      return false;
    }
    // From an open parent the first Down lands on child 0, so child 2 takes three presses. The
    // count holds while the siblings above the wanted one are closed, as an open one would add
    // rows.
    for (size_t down = 0; down <= index; ++down) {
      // Waiting for the selection to change after each press keeps the keys in step with the tree.
      const HTREEITEM before = tree.Selected();
      if (!PressKey(browser, VK_DOWN) ||
          !WaitFor([&] { return tree.Selected() != before; }, 2000)) {
        *error = "Down did not move the browser's selection";
        return false;
      }
    }
    at = children[index];
    // Comparing handles catches a walk that ended on another row before the next step builds on
    // it.
    if (tree.Selected() != at) {
      *error =
          "the browser selected \"" + tree.Text(tree.Selected()) + "\", not \"" + wanted + "\"";
      return false;
    }
  }
  return true;
}

HWND ToolUser::WaitForInformationBox(DWORD timeoutMs) const {
  HWND box = nullptr;
  WaitFor([&] { return (box = FindDialog(kBoxCaption, main_)) != nullptr; }, timeoutMs);
  if (box != nullptr) Sleep(100);  // let it finish its initialisation
  return box;
}

// An unreadable box also gives "", which ExitWithYes then reports as an unexpected question.
std::string ToolUser::BoxText(HWND box) { return WindowText(GetDlgItem(box, 0xFFFF)); }

bool ToolUser::Answer(HWND box, int id) {
  HWND button = GetDlgItem(box, id);
  if (button == nullptr || !ClickAtCentre(button)) return false;
  // The click alone is not success: the box must be destroyed or hidden within 5 seconds.
  return WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000);
}

std::string ToolUser::ControlText(int id) const { return WindowText(GetDlgItem(main_, id)); }

// A control that does not exist counts as disabled.
bool ToolUser::IsEnabled(int id) const { return IsWindowEnabled(GetDlgItem(main_, id)) != FALSE; }

// An empty result can mean an empty list, a missing or unresponsive list control, or a failed
// allocation. A single cell that cannot be read becomes "?" and the remaining cells are still
// tried.
std::vector<Row> ToolUser::Rows() const {
  std::vector<Row> rows;
  HWND list = GetDlgItem(main_, IDC_RESULTS);
  LRESULT count = 0;
  if (list == nullptr || !Send(list, LVM_GETITEMCOUNT, 0, 0, &count)) return rows;
  constexpr SIZE_T kTextMax = 1024;
  // One block is reused for all cells: the LVITEMA at offset 0, its text buffer directly behind
  // it.
  RemoteMemory mem(process_, sizeof(LVITEMA) + kTextMax);
  if (!mem.ok()) return rows;
  auto cell = [&](int item, int sub) {
    LVITEMA lv = {};
    lv.mask = LVIF_TEXT;
    lv.iItem = item;
    lv.iSubItem = sub;
    // This is an address in the program's process, because the list control there writes the text
    // through it.
    lv.pszText = mem.at(sizeof lv);
    lv.cchTextMax = static_cast<int>(kTextMax);
    char text[kTextMax] = "";
    // Zeroing the first text byte keeps the previous cell's text from showing up if the list
    // writes nothing.
    if (!mem.Write(0, &lv, sizeof lv) || !mem.Write(sizeof lv, text, 1) ||
        !Send(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(item),
              reinterpret_cast<LPARAM>(mem.at(0)), nullptr) ||
        !mem.Read(sizeof lv, text, kTextMax)) {
      return std::string("?");
    }
    text[kTextMax - 1] = '\0';
    return std::string(text);
  };
  // Column 0 gives the file and column 1 the status.
  for (int i = 0; i < count; ++i) rows.push_back({cell(i, 0), cell(i, 1)});
  return rows;
}

bool ToolUser::WaitForEnd(DWORD timeoutMs) const {
  // With a timeout of 0 this just asks whether the process has ended, without waiting.
  return WaitForSingleObject(process_, timeoutMs) == WAIT_OBJECT_0;
}

bool ToolUser::ExitWithYes(DWORD timeoutMs, std::string* error) {
  if (!Press(IDCANCEL)) {
    *error = "could not click Exit";
    return false;
  }
  HWND box = WaitForInformationBox(5000);
  if (box == nullptr) {
    *error = "Exit asked nothing";
    return false;
  }
  const std::string text = BoxText(box);
  // Other message boxes can share the caption, so the exact question is checked before Yes is
  // clicked.
  if (text != kExitQuestion) {
    *error = "Exit asked \"" + text + "\"";
    return false;
  }
  // On a loaded machine a click can reach the box before it takes input; a user whose click
  // did nothing clicks again, as long as the box is still there.
  for (int attempt = 0; attempt < 3 && IsWindow(box) && IsWindowVisible(box); ++attempt) {
    HWND yes = GetDlgItem(box, IDYES);
    if (yes == nullptr || !ClickAtCentre(yes)) {
      // The box can vanish between the loop's test and the click, which then fails for lack of a
      // window; that is no error.
      if (!IsWindow(box)) break;  // the last click took after all
      *error = "could not click Yes";
      return false;
    }
    WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 3000);
  }
  if (!WaitForEnd(timeoutMs)) {
    *error = "the program was still running " + std::to_string(timeoutMs) + " ms after Yes";
    return false;
  }
  return true;
}

}  // namespace asuser
