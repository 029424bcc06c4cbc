#include "cli/windows/backup_name.h"

#include <windows.h>

#include <vector>

#include "cli/windows/full_path.h"
#include "platform/kernel32_function.h"

namespace {

using GetLongPathNameAFn = DWORD(WINAPI*)(const char* shortPath, char* longPath, DWORD size);
using GetLongPathNameWFn = DWORD(WINAPI*)(const WCHAR* shortPath, WCHAR* longPath, DWORD size);

// The system's code page form of a wide name, when it converts there and back unchanged: a
// character the code page lacks, or one it would only give a look-alike for, has none.
std::string NarrowOf(const std::vector<WCHAR>& wide) {
  const int length = static_cast<int>(wide.size());
  const int size =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (length == 0 || size <= 0) return std::string();
  std::string narrow(static_cast<size_t>(size), '\0');
  std::vector<WCHAR> back(wide.size());
  if (WideCharToMultiByte(CP_ACP, 0, wide.data(), length, &narrow[0], size, nullptr, nullptr) !=
          size ||
      MultiByteToWideChar(CP_ACP, 0, narrow.data(), size, back.data(), length) != length ||
      back != wide) {
    return std::string();
  }
  return narrow;
}

// The long form of `path` through the wide call (from Windows 2000 on), which also gives
// forms longer than the narrow calls take; empty where there is none.
std::string LongFormWide(GetLongPathNameWFn getLongPathName, const std::string& path) {
  WCHAR shortPath[MAX_PATH];
  if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, shortPath, MAX_PATH) == 0) return "";
  std::vector<WCHAR> buffer(MAX_PATH);
  DWORD length = getLongPathName(shortPath, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length >= buffer.size()) {
    buffer.resize(length + 1);
    length = getLongPathName(shortPath, buffer.data(), static_cast<DWORD>(buffer.size()));
  }
  if (length == 0 || length >= buffer.size()) return std::string();
  buffer.resize(length);
  return NarrowOf(buffer);
}

// The long form of `path` in the code page, or empty where the system gives none that the
// code page can spell. Looked up, so that the program starts where the calls are missing:
// the wide one from Windows 2000 on, the narrow one on Windows 98 and Me.
std::string LongForm(const std::string& path) {
  static const GetLongPathNameWFn getLongPathNameW =
      Kernel32Function<GetLongPathNameWFn>("GetLongPathNameW");
  static const GetLongPathNameAFn getLongPathNameA =
      Kernel32Function<GetLongPathNameAFn>("GetLongPathNameA");
  if (getLongPathNameW != nullptr) {
    const std::string form = LongFormWide(getLongPathNameW, path);
    if (!form.empty() || GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return form;
  }
  if (getLongPathNameA == nullptr) return std::string();
  char buffer[MAX_PATH];
  const DWORD length = getLongPathNameA(path.c_str(), buffer, sizeof buffer);
  if (length == 0 || length >= sizeof buffer) return std::string();
  const std::string form(buffer, length);
  // "?" stands where the code page lacks a character; no real name holds it.
  return form.find('?') == std::string::npos ? form : std::string();
}

std::string ShortForm(const std::string& path) {
  char buffer[MAX_PATH];
  const DWORD length = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
  return length == 0 || length >= sizeof buffer ? std::string() : std::string(buffer, length);
}

// The part of `path` below `folder`, when it lies below it; else empty.
std::string Below(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.size() <= folder.size() + 1 || !IsAtOrBelow(path, folder) ||
      path[folder.size()] != '\\') {
    return std::string();
  }
  return path.substr(folder.size() + 1);
}

}  // namespace

std::string BackupRelativePath(const std::string& file, const std::string& base,
                               const std::string& drive, size_t most) {
  // A drive root is its own long and short form.
  const bool root = base.size() == 2 && base[1] == ':';
  const std::string longBase = root ? base : LongForm(base);
  const std::string longBelow = Below(LongForm(file), longBase);
  if (!longBelow.empty() && drive.size() + longBelow.size() <= most) return drive + longBelow;
  // As the walk named it, below the operand as given or as its short form.
  std::string below = Below(file, base);
  if (below.empty() && !root) below = Below(file, ShortForm(base));
  if (!below.empty()) return drive + below;
  // Not below its operand in any form the system tells (a short form gone since, say): the
  // whole path, its drive's colon left out, still names it within the backup folder.
  std::string whole = file;
  if (whole.size() >= 2 && whole[1] == ':') whole.erase(1, 1);
  while (!whole.empty() && whole[0] == '\\') whole.erase(0, 1);
  return whole;
}
