#include "cli/windows/full_path.h"

#include <windows.h>

#include <vector>

std::string FullPath(const std::string& path) {
  char full[MAX_PATH];
  char* name = nullptr;
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, &name);
  if (path.empty() || length == 0 || length >= sizeof full) return std::string();
  std::string result(full, length);
  if (result.size() > 3 && result.back() == '\\') result.pop_back();
  return result;
}

bool IsDriveRoot(const std::string& path) {
  return path.size() == 3 && path[1] == ':' && path[2] == '\\';
}

std::string PathInCapitals(const std::string& path) {
  if (path.empty()) return path;
  // CharUpperBuff knows the lead bytes of a double-byte code page, which a byte-wise
  // capitalisation would change.
  std::vector<char> capitals(path.begin(), path.end());
  CharUpperBuffA(capitals.data(), static_cast<DWORD>(capitals.size()));
  return std::string(capitals.begin(), capitals.end());
}

bool IsAtOrBelow(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.size() < folder.size()) return false;
  const std::string start = PathInCapitals(path.substr(0, folder.size()));
  if (start != PathInCapitals(folder)) return false;
  // "C:\" holds "C:\x"; "C:\dir" holds "C:\dir\x" but not "C:\dirt".
  return path.size() == folder.size() || folder.back() == '\\' || path[folder.size()] == '\\';
}
