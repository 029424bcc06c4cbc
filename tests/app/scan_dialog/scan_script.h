// What the scan dialog tests share: planted trees, the walk's listing order, a log of what the
// dialog's thread did to the status line and the two buttons, the rows read back from the
// list, and a script that plays the user through one run while the dialog runs modally.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/clean_dlg.h"
#include "tests/app/dialogs/window_driver.h"
#include "tests/support/file_holder.h"
#include "tests/support/sample_files.h"
#include "tests/support/test_files.h"

namespace scantest {

constexpr char kMainCaption[] = "Quelder Detection & Clean";
constexpr char kExitQuestion[] = "Are you sure you want to exit ?";
constexpr char kRestartNeeded[] =
    "You need to restart your computer in order to complete the disinfection process.";
constexpr char kNotFound[] = "Win32.Quelder.A@mm was not found on selected path.";
constexpr char kInfectedA[] = "infected Win32.Quelder.A@mm";
constexpr char kInfectedB[] = "infected Win32.Quelder.B@mm";
constexpr char kCleaned[] = "cleaned";
constexpr char kUnreadable[] = "unable to read file";
constexpr char kAtStartup[] = "will be cleaned at startup";

// How another process holds a planted file during the run.
enum class Hold { kNone, kLocked, kNoSharing };

struct FileSpec {
  std::string name;  // below the tree's root; folders are made as needed; "x\" is a folder only
  testpe::SampleKind kind = testpe::SampleKind::kCleanImage;
  Hold hold = Hold::kNone;
  DWORD attributes = 0;  // set after writing, e.g. read-only and hidden
};

struct PlantedFile {
  FileSpec plan;
  std::string path;
  testpe::SampleFile sample;
};

// The files of `specs`, held as they ask while the tree lives: in a fresh temporary folder,
// or straight in `root` (a drive root), whose planted entries go with the tree.
class Tree {
 public:
  explicit Tree(const std::vector<FileSpec>& specs, const std::string& root = "") {
    if (root.empty()) {
      dir_ = std::make_unique<testfs::TempDir>();
      root_ = dir_->path();
    } else {
      root_ = root;
    }
    for (const FileSpec& plan : specs) {
      for (size_t at = plan.name.find('\\'); at != std::string::npos;
           at = plan.name.find('\\', at + 1))
        CreateDirectoryA(File(plan.name.substr(0, at)).c_str(), nullptr);
      if (plan.name.back() == '\\') continue;
      PlantedFile file{plan, File(plan.name), SampleOf(plan.kind)};
      ok_ = testfs::WriteAll(file.path, file.sample.bytes) && ok_;
      if (plan.attributes != 0) ok_ = testfs::SetTestAttributes(file.path, plan.attributes) && ok_;
      if (plan.hold != Hold::kNone) {
        holders_.push_back(
            std::make_unique<testfs::FileHolder>(file.path, plan.hold == Hold::kLocked));
        ok_ = holders_.back()->holding() && ok_;
      }
      files_.push_back(std::move(file));
    }
  }
  ~Tree() {
    LetGo();
    if (dir_ == nullptr) RemoveBelow(root_);
  }
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  // Every file written and held as asked.
  bool ok() const { return ok_; }
  const std::string& root() const { return root_; }
  std::string File(const std::string& name) const { return root_ + "\\" + name; }
  const std::vector<PlantedFile>& files() const { return files_; }
  const PlantedFile* Find(const std::string& name) const {
    for (const PlantedFile& f : files_)
      if (lstrcmpiA(f.plan.name.c_str(), name.c_str()) == 0) return &f;
    return nullptr;
  }
  void LetGo() { holders_.clear(); }

 private:
  // Made once for each kind: large trees are planted from the same few samples.
  static const testpe::SampleFile& SampleOf(testpe::SampleKind kind) {
    static std::map<testpe::SampleKind, testpe::SampleFile> made;
    auto at = made.find(kind);
    if (at == made.end()) at = made.emplace(kind, testpe::MakeSampleFile(kind)).first;
    return at->second;
  }

  static void RemoveBelow(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
      const std::string name = entry.cFileName;
      if (name == "." || name == "..") continue;
      const std::string path = folder + "\\" + name;
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveBelow(path);
        RemoveDirectoryA(path.c_str());
      } else {
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(search, &entry));
    FindClose(search);
  }

  std::unique_ptr<testfs::TempDir> dir_;  // removed last, after the holders let go
  std::string root_;
  std::vector<PlantedFile> files_;
  std::vector<std::unique_ptr<testfs::FileHolder>> holders_;
  bool ok_ = true;
};

// Ends the shells that this program's runs started: every run ends the prefix's shell and
// starts it again, and a shell started from here keeps the test's output open for as long as
// it runs, so that the test runner would wait for it for ever.
inline void EndRestartedShells() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ParentProcessID != GetCurrentProcessId() ||
        lstrcmpiA(entry.szExeFile, "explorer.exe") != 0)
      continue;
    if (HANDLE shell = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID)) {
      TerminateProcess(shell, 0);
      WaitForSingleObject(shell, 5000);
      CloseHandle(shell);
    }
  }
  CloseHandle(snapshot);
}

// The files below `root`, relative to it, in the order a depth-first walk meets them: each
// folder's entries as the file system lists them, a subfolder's contents at its place.
inline void ListingOrder(const std::string& root, const std::string& relative,
                         std::vector<std::string>* out) {
  const std::string folder = relative.empty() ? root : root + "\\" + relative;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((folder + "\\*.*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = relative.empty() ? name : relative + "\\" + name;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ListingOrder(root, path, out);
    } else {
      out->push_back(path);
    }
  } while (FindNextFileA(search, &entry));
  FindClose(search);
}

// The statuses one planted file adds to the list, in the order of adding (so the last one
// stands on top).
inline std::vector<std::string> StatusesAdded(const FileSpec& plan) {
  using testpe::SampleKind;
  const bool a = plan.kind == SampleKind::kVariantA || plan.kind == SampleKind::kBothVariants;
  const bool b = plan.kind == SampleKind::kVariantB || plan.kind == SampleKind::kBothVariants;
  std::vector<std::string> added;
  switch (plan.hold) {
    case Hold::kNoSharing:
      return {kUnreadable, kUnreadable};  // one for each engine
    case Hold::kLocked:
      if (a) added.insert(added.end(), {kAtStartup, kInfectedA});
      if (b) added.insert(added.end(), {kAtStartup, kInfectedB});
      return added;
    case Hold::kNone:
      break;
  }
  // A repair of A ends a check; the check that follows it repairs B.
  if (a) added.insert(added.end(), {kCleaned, kInfectedA});
  if (b) added.insert(added.end(), {kCleaned, kInfectedB});
  return added;
}

// What the dialog's thread was asked to do to the status line and the two run buttons, in
// order: "status:TEXT" and "enable:ID:0|1". A hook on that thread sees every message sent to
// them, from the run's thread or its own. Made on the thread that runs the dialog.
class ControlLog {
 public:
  explicit ControlLog(CCleanDlg& dlg) : dlg_(dlg) {
    InitializeCriticalSection(&lock_);
    s_log = this;
    hook_ = SetWindowsHookExA(WH_CALLWNDPROC, &ControlLog::Hook, nullptr, GetCurrentThreadId());
  }
  ~ControlLog() {
    if (hook_) UnhookWindowsHookEx(hook_);
    s_log = nullptr;
    DeleteCriticalSection(&lock_);
  }
  ControlLog(const ControlLog&) = delete;
  ControlLog& operator=(const ControlLog&) = delete;

  bool hooked() const { return hook_ != nullptr; }
  std::vector<std::string> Events() {
    EnterCriticalSection(&lock_);
    std::vector<std::string> copy = events_;
    LeaveCriticalSection(&lock_);
    return copy;
  }
  // When each event of Events() came (GetTickCount).
  std::vector<DWORD> Times() {
    EnterCriticalSection(&lock_);
    std::vector<DWORD> copy = times_;
    LeaveCriticalSection(&lock_);
    return copy;
  }
  void Clear() {
    EnterCriticalSection(&lock_);
    events_.clear();
    times_.clear();
    LeaveCriticalSection(&lock_);
  }
  size_t Count(const std::string& event) {
    size_t n = 0;
    for (const std::string& e : Events()) n += e == event ? 1u : 0u;
    return n;
  }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && s_log != nullptr)
      s_log->Note(*reinterpret_cast<const CWPSTRUCT*>(lParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  void Note(const CWPSTRUCT& m) {
    std::string event;
    if (m.message == WM_SETTEXT && m.hwnd == dlg_.m_stStatus.m_hWnd && m.hwnd != nullptr) {
      event = std::string("status:") + (m.lParam ? reinterpret_cast<const char*>(m.lParam) : "");
    } else if (m.message == WM_ENABLE && m.hwnd != nullptr &&
               (m.hwnd == dlg_.m_btnScan.m_hWnd ||
                (dlg_.m_hWnd != nullptr &&
                 m.hwnd == ::GetDlgItem(dlg_.m_hWnd, IDC_SELECT_TARGET)))) {
      event = "enable:" + std::to_string(GetDlgCtrlID(m.hwnd)) + (m.wParam ? ":1" : ":0");
    } else {
      return;
    }
    EnterCriticalSection(&lock_);
    events_.push_back(event);
    times_.push_back(GetTickCount());
    LeaveCriticalSection(&lock_);
  }

  static inline ControlLog* s_log = nullptr;
  CCleanDlg& dlg_;
  HHOOK hook_ = nullptr;
  CRITICAL_SECTION lock_;
  std::vector<std::string> events_;
  std::vector<DWORD> times_;
};

// A control log split in two: the status line's paths below `base` (without "status:"), and
// every other event, in order.
struct ShownPaths {
  std::vector<std::string> paths;
  std::vector<std::string> others;
};

inline ShownPaths SplitShownPaths(const std::vector<std::string>& events, const std::string& base) {
  const std::string prefix = "status:" + base;
  ShownPaths split;
  for (const std::string& e : events) {
    if (e.compare(0, prefix.size(), prefix) == 0) {
      split.paths.push_back(e.substr(7));
    } else {
      split.others.push_back(e);
    }
  }
  return split;
}

// True when every path shown is one of `walked`, in the walk's order, none twice.
inline bool InWalkOrder(const std::vector<std::string>& shown,
                        const std::vector<std::string>& walked) {
  size_t next = 0;
  for (const std::string& path : shown) {
    while (next < walked.size() && walked[next] != path) ++next;
    if (next == walked.size()) {
      ADD_FAILURE() << path << " shown out of the walk's order, or not in the tree";
      return false;
    }
    ++next;
  }
  return true;
}

using Row = std::pair<std::string, std::string>;  // path, status

// The list's rows from the top, read while the dialog is up.
inline std::vector<Row> Rows(CCleanDlg& dlg) {
  std::vector<Row> rows;
  const int count = dlg.m_lcResults.GetItemCount();
  for (int i = 0; i < count; ++i) {
    rows.emplace_back(static_cast<const char*>(dlg.m_lcResults.GetItemText(i, 0)),
                      static_cast<const char*>(dlg.m_lcResults.GetItemText(i, 1)));
  }
  return rows;
}

inline HWND Button(HWND main, int id) { return GetDlgItem(main, id); }
inline bool Enabled(HWND w) { return w != nullptr && IsWindowEnabled(w) != FALSE; }
inline bool RunButtonsEnabled(HWND main) {
  return Enabled(Button(main, IDOK)) && Enabled(Button(main, IDC_SELECT_TARGET));
}
inline bool RunButtonsDisabled(HWND main) {
  return !Enabled(Button(main, IDOK)) && !Enabled(Button(main, IDC_SELECT_TARGET));
}

// The control with the keyboard focus on the dialog's thread.
inline HWND FocusOf(HWND main) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

inline std::string StatusLine(HWND main) {
  return WindowDriver::Text(GetDlgItem(main, IDC_STATUS));
}

// The run's closing box as the user meets it.
struct ClosingBox {
  std::string text;  // empty: no box came
  bool ownedByDialog = false;
  bool dialogDisabled = false;  // the box is modal to the dialog
  bool buttonsEnabled = false;  // enabled again before the box
  std::string status;           // the status line while the box is up
};

// Waits for the run's closing box and answers it with OK.
inline ClosingBox AnswerClosingBox(HWND main, DWORD timeoutMs) {
  ClosingBox seen;
  HWND box = WaitForDialog("Information", timeoutMs);
  if (box == nullptr) return seen;
  seen.text = WindowDriver::MessageText(box);
  seen.ownedByDialog = GetWindow(box, GW_OWNER) == main;
  seen.dialogDisabled = !Enabled(main);
  seen.buttonsEnabled = RunButtonsEnabled(main);
  seen.status = StatusLine(main);
  WindowDriver::Press(box, IDOK);
  WaitUntil([&] { return IsGone(box); }, 5000);
  return seen;
}

// The target as Select Target sets it, without the browser.
inline void SetTarget(CCleanDlg& dlg, const std::string& target) {
  std::memset(dlg.m_szTargetPath, 0, sizeof dlg.m_szTargetPath);
  std::strncpy(dlg.m_szTargetPath, target.c_str(), sizeof dlg.m_szTargetPath - 1);
}

// Scan made available as Select Target does, without the browser.
inline void EnableScan(HWND main) { EnableWindow(Button(main, IDOK), TRUE); }

// Leaves the dialog with Exit and Yes.
inline void Leave(HWND main) {
  Click(Button(main, IDCANCEL));
  if (AnswerExitQuestion(IDYES) != kExitQuestion) CloseEverything(main);
}

// Runs `dlg` modally on this thread while `script` plays the user on another; whatever the
// script did or failed to do, every box is closed afterwards so that DoModal returns. The
// shells that the runs restarted are ended before it returns.
inline INT_PTR RunDialog(CCleanDlg& dlg, const std::function<void(HWND)>& script) {
  INT_PTR result = 0;
  {
    ScriptThread user([&] {
      HWND main = WaitForDialog(kMainCaption);
      if (main == nullptr) {
        ADD_FAILURE() << "no main dialog";
        return;
      }
      script(main);
      if (!WaitUntil([&] { return IsGone(main); }, 3000)) CloseEverything(main);
    });
    result = dlg.DoModal();
  }
  EndRestartedShells();
  return result;
}

// The run's target: the folder itself, the same with a second trailing backslash, or the
// root of a drive that the test run maps for this test (QC_SCAN_DRIVE).
enum class Target { kFolder, kTwoBackslashes, kDriveRoot };

}  // namespace scantest
