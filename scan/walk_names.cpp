/*
 * Joins folder and entry name, and turns to the folder's cached short form only when the result
 * and its terminator would overflow kWalkPathSize.
 */
#include "scan/walk_names.h"

#include "platform/win32_api.h"
#include "scan/directory_walk.h"

std::string ShortFormOf(const std::string& path) {
  char shortPath[kWalkPathSize];
  const DWORD length = GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath);
  // For a buffer too small the call returns the size needed, so such a length comes with no usable
  // path.
  if (length == 0 || length >= sizeof shortPath) return std::string();
  return std::string(shortPath, length);
}

const std::string& CShortFolder::Path() {
  if (!m_asked) {
    // Set before the lookup, so that a failed one is not repeated for later entries.
    m_asked = true;
    m_path = ShortFormOf(m_folder);
  }
  return m_path;
}

std::string PathToHandOn(const std::string& folder, const std::string& name,
                         const std::string& shortName, CShortFolder& shortFolder) {
  const std::string full = folder + kPathSeparator + name;
  if (full.size() < kWalkPathSize) return full;
  const std::string& shortPath = shortFolder.Path();
  if (shortPath.empty()) return "";
  for (const std::string* each : {&name, &shortName}) {
    if (each->empty()) continue;
    const std::string through = shortPath + kPathSeparator + *each;
    if (through.size() < kWalkPathSize) return through;
  }
  return "";
}
