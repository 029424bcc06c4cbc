#include "cli/windows/backup_name.h"

#include <windows.h>

#include <vector>

#include "cli/windows/full_path.h"
#include "platform/kernel32_function.h"

namespace {

using GetLongPathNameFn = DWORD(WINAPI*)(const char* shortPath, char* longPath, DWORD size);

// The long form of `path`, or empty where the system gives none the code page can spell.
std::string LongForm(const std::string& path) {
  // From Windows 98 and 2000 on; looked up, so that the program starts where it is missing.
  static const GetLongPathNameFn getLongPathName =
      Kernel32Function<GetLongPathNameFn>("GetLongPathNameA");
  if (getLongPathName == nullptr) return std::string();
  std::vector<char> buffer(MAX_PATH);
  DWORD length = getLongPathName(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length >= buffer.size()) {
    buffer.resize(length + 1);
    length = getLongPathName(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  }
  if (length == 0 || length >= buffer.size()) return std::string();
  const std::string form(buffer.data(), length);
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
