/*
 * Keeps excluded full paths, each under one or two spellings, and finds the first that covers a
 * given path.
 */
#include "cli/windows/excluded_paths_win.h"

#include <windows.h>

#include "cli/windows/full_path.h"

void CExcludedPathsWin::Add(const std::string& path, const char* reason) {
  const std::string full = FullPath(path);
  if (full.empty()) return;
  m_paths.push_back({full, full, reason});
  char shortPath[MAX_PATH];
  const DWORD length = GetShortPathNameA(full.c_str(), shortPath, sizeof shortPath);
  if (length == 0 || length >= sizeof shortPath) return;
  const std::string shortForm(shortPath, length);
  // A path that is its own short form, such as C:\DIR, is listed once.
  if (PathInCapitals(shortForm) != PathInCapitals(full)) {
    m_paths.push_back({shortForm, full, reason});
  }
}

const CExcludedPathsWin::Excluded* CExcludedPathsWin::Match(const std::string& path) const {
  for (const Excluded& e : m_paths) {
    // The pointer leads into m_paths, so a later Add can invalidate it.
    if (IsAtOrBelow(path, e.form)) return &e;
  }
  return nullptr;
}
