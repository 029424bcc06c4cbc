/*
 * Reads back, and clears, what a Windows system holds for its next start: registry entries and
 * startup records on the NT family, the [rename] section of wininit.ini on the 95/98/Me family.
 * ExpectRecorded chooses the store by platform and checks it for one path, relying on the readers
 * here. The readers keep no state, so an answer describes only the moment of the call.
 * ClearPendingRecords therefore has to come before a scan, ExpectRecorded between the scan and the
 * restart, and WaitForStartupStep after it. The wide file helpers share LongForm, so that long
 * paths and names outside the code page stay reachable.
 */
#include "tests/app/deferred_restart/pending_records.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <fstream>

#include "scan/platform_family.h"
#include "scan/startup_files.h"
#include "scan/startup_records.h"
#include "scan/startup_service.h"

namespace restarttest {

namespace {

bool SameName(const std::string& a, const std::string& b) {
  return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

}  // namespace

// Failures are ignored because an absent entry is the normal case. The registry value is deleted
// whole, with the delayed moves of every other program, so this belongs only in a prefix kept for
// the test.
void ClearPendingRecords() {
  const std::string wininit = WininitPath();
  RemoveDirectoryA(wininit.c_str());  // an earlier run may have stopped while it was a folder
  DeleteFileA(wininit.c_str());
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0,
                    KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    RegDeleteValueA(key, "PendingFileRenameOperations");
    RegCloseKey(key);
  }
  for (const StartupRecord& record : ReadStartupRecords()) RemoveStartupRecord(record.identity);
  RemoveStartupStep();
  DeleteFileA(StartupLogPath().c_str());
}

std::vector<StartupRecord> StartupRecordsOf(const std::string& path) {
  std::vector<StartupRecord> found;
  for (const StartupRecord& record : ReadStartupRecords()) {
    if (SameName(record.path, path)) found.push_back(record);
  }
  return found;
}

bool StartupServiceInstalled() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kStartupServiceKey, 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS)
    return false;
  // Four bytes are enough because only the value's existence matters: a longer path yields
  // ERROR_MORE_DATA, which still counts as set.
  char start[4];
  DWORD size = sizeof start, type = 0;
  // A service the manager has deleted may leave its key behind for a while, without settings.
  const bool set = RegQueryValueExA(key, "ImagePath", nullptr, &type,
                                    reinterpret_cast<BYTE*>(start), &size) != ERROR_FILE_NOT_FOUND;
  RegCloseKey(key);
  return set;
}

bool WaitForStartupStep(DWORD timeoutMs) {
  // The state is tested before the time, so even a timeout of 0 gets one look. The unsigned
  // difference survives a wrap of the tick count: from 0xFFFFFF00 to 0x00000100 it is 0x200, or
  // 512 ms.
  for (DWORD start = GetTickCount();;) {
    if (ReadStartupRecords().empty() && !StartupServiceInstalled()) return true;
    if (GetTickCount() - start > timeoutMs) return false;
    Sleep(200);
  }
}

std::vector<std::string> StartupLogLines() {
  std::vector<std::string> lines;
  std::ifstream in(StartupLogPath(), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode leaves the carriage return of each CRLF on the line, and it would spoil
    // comparisons with expected text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Past the time it was written: "YYYY-MM-DD hh:mm:ss ".
    if (line.size() > 20) lines.push_back(line.substr(20));
  }
  return lines;
}

// The prefix switches off path normalisation, so the path must be absolute, use backslashes, hold
// no "." or ".." parts and not carry the prefix already.
std::wstring LongForm(const std::wstring& path) { return L"\\\\?\\" + path; }

std::wstring Wide(const std::string& text) {
  std::wstring wide(text.size() + 1, L'\0');
  // The length -1 makes the count include the terminator: "abc" gives 4, cut to 3 below. A failed
  // conversion gives 0 and so an empty text.
  const int n =
      MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
  wide.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
  return wide;
}

void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(LongForm(dir + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring full = dir + L"\\" + name;
      // A read-only attribute would make the deletion fail. The folder test below still uses the
      // attributes the search returned.
      SetFileAttributesW(LongForm(full).c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        DeleteFileW(LongForm(full).c_str());
      }
    } while (FindNextFileW(search, &entry));
    // The search handle keeps the folder open, so it must be closed before the folder can be
    // removed. By then the recursion has emptied it.
    FindClose(search);
  }
  RemoveDirectoryW(LongForm(dir).c_str());
}

void RemoveTree(const std::string& dir) { RemoveTree(Wide(dir)); }

bool WriteWide(const std::wstring& path, const std::vector<uint8_t>& bytes) {
  HANDLE h =
      CreateFileW(LongForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
  return ok && written == bytes.size();
}

bool ReadWide(const std::wstring& path, std::vector<uint8_t>* bytes) {
  // Sharing only reads lets this open a file that another handle holds for reading, provided that
  // handle shares reads too.
  HANDLE h = CreateFileW(LongForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bytes->assign(GetFileSize(h, nullptr), 0);
  DWORD read = 0;
  const BOOL ok = ReadFile(h, bytes->data(), static_cast<DWORD>(bytes->size()), &read, nullptr);
  CloseHandle(h);
  return ok && read == bytes->size();
}

void ExpectRecorded(const std::string& path, const std::string& copy, bool recorded, int platform) {
  if (platform == PLATFORM_NT) {
    // The file itself, once, by its identity; no delayed move and no copy beside it.
    EXPECT_EQ(recorded ? 1u : 0u, StartupRecordsOf(path).size()) << "records of " << path;
    if (recorded) {
      EXPECT_TRUE(StartupServiceInstalled()) << "no step to carry out the record";
    }
    // A move counts against the path as its source or as its destination, with or without the "!"
    // that permits replacing.
    for (const PendingMove& move : PendingMoves()) {
      EXPECT_FALSE(SameName(move.first, SystemPath(path)) ||
                   SameName(move.second, "!" + SystemPath(path)) ||
                   SameName(move.second, SystemPath(path)))
          << "a delayed move of " << path << ": " << move.first << " -> " << move.second;
    }
    EXPECT_FALSE(GetFileAttributesA(copy.c_str()) != INVALID_FILE_ATTRIBUTES)
        << "a copy beside the file: " << copy;
    return;
  }
  // The [rename] key is the destination and its value the source, both in short form. ShortPath
  // needs existing files, so this check must run before the restart consumes the copy.
  const std::string shortPath = ShortPath(path);
  ASSERT_FALSE(shortPath.empty());
  // Counting instead of stopping at the first match makes a duplicate line fail as well.
  int lines = 0;
  for (const auto& rename : WininitRenames()) {
    if (!SameName(rename.first, shortPath)) continue;
    ++lines;
    if (recorded) {
      EXPECT_TRUE(SameName(rename.second, ShortPath(copy))) << rename.second;
    }
  }
  EXPECT_EQ(recorded ? 1 : 0, lines) << "[rename] lines with the key " << shortPath;
}

std::vector<PendingMoveW> PendingMovesW() {
  std::vector<PendingMoveW> moves;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Control\\Session Manager", 0,
                    KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return moves;
  DWORD type = 0;
  DWORD size = 0;
  std::vector<WCHAR> data;
  if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type, nullptr, &size) ==
          ERROR_SUCCESS &&
      type == REG_MULTI_SZ && size > 0) {
    // The size is in bytes. The extra unit covers an odd size: 7 bytes give 3 + 1 units, room for
    // 8 bytes.
    data.resize(size / sizeof(WCHAR) + 1);
    if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type,
                         reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
      size = 0;
    data.resize(size / sizeof(WCHAR));
  }
  RegCloseKey(key);

  // Split by the size, not by the first empty string: a deletion's destination is empty.
  std::vector<std::wstring> strings;
  // For a move of a to b and a deletion of c, the data splits into "a", "b", "c", "", "". Five is
  // odd, so the last empty string is dropped, leaving the pairs (a, b) and (c, "").
  size_t start = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] != L'\0') continue;
    strings.emplace_back(data.data() + start, i - start);
    start = i + 1;
  }
  // The list's own terminator (and any padding) is no operation.
  while (strings.size() % 2 != 0 && !strings.empty() && strings.back().empty()) strings.pop_back();
  for (size_t i = 0; i + 1 < strings.size(); i += 2) moves.emplace_back(strings[i], strings[i + 1]);
  return moves;
}

std::vector<PendingMove> PendingMoves() {
  auto narrow = [](const std::wstring& wide) {
    // Two bytes for each UTF-16 unit suffice for double-byte code pages. Characters the code page
    // lacks are replaced, so such names can be compared only through PendingMovesW.
    std::string text(wide.size() * 2 + 1, '\0');
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, &text[0],
                                      static_cast<int>(text.size()), nullptr, nullptr);
    text.resize(n > 0 ? static_cast<size_t>(n - 1) : 0);
    return text;
  };
  std::vector<PendingMove> moves;
  for (const PendingMoveW& move : PendingMovesW())
    moves.emplace_back(narrow(move.first), narrow(move.second));
  return moves;
}

std::string SystemPath(const std::string& path) { return "\\??\\" + path; }

std::string WininitPath() {
  char folder[MAX_PATH] = "";
  const UINT n = GetWindowsDirectoryA(folder, sizeof folder);
  if (n == 0 || n >= sizeof folder) return "";
  return std::string(folder) + "\\wininit.ini";
}

// The file is parsed directly, so repeated keys all appear, in file order. Each line is split at
// its first "=" and nothing is trimmed.
std::vector<std::pair<std::string, std::string>> WininitRenames() {
  std::vector<std::pair<std::string, std::string>> renames;
  std::ifstream in(WininitPath(), std::ios::binary);
  std::string line;
  bool inRename = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      inRename = lstrcmpiA(line.c_str(), "[rename]") == 0;
      continue;
    }
    const size_t equals = line.find('=');
    if (inRename && equals != std::string::npos)
      renames.emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
  return renames;
}

std::string ShortPath(const std::string& path) {
  char out[MAX_PATH] = "";
  // When the buffer is too small the call returns the size it needs, so a count that does not fit
  // means failure, just as 0 does.
  const DWORD n = GetShortPathNameA(path.c_str(), out, sizeof out);
  return n > 0 && n < sizeof out ? std::string(out) : std::string();
}

}  // namespace restarttest
