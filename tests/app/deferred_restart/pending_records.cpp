/*
 * Reads back what Windows keeps for its next start from two stores: the session manager's registry
 * value and the [rename] section of wininit.ini. Both readers return pairs in stored order and
 * give an empty list when their store cannot be opened. The path helpers give the forms in which
 * paths can be compared with those entries.
 */
#include "tests/app/deferred_restart/pending_records.h"

#include <windows.h>

#include <fstream>

namespace restarttest {

std::vector<PendingMove> PendingMoves() {
  std::vector<PendingMove> moves;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0,
                    KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return moves;
  DWORD type = 0;
  DWORD size = 0;
  std::vector<char> data;
  // Asks for the size alone first, so the buffer can be made to fit before the second query fills
  // it.
  if (RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, &type, nullptr, &size) ==
          ERROR_SUCCESS &&
      type == REG_MULTI_SZ && size > 0) {
    data.resize(size);
    if (RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, &type,
                         reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
      data.clear();
    data.resize(size);
  }
  RegCloseKey(key);

  // Split by the size, not by the first empty string: a deletion's destination is empty.
  std::vector<std::string> strings;
  size_t start = 0;
  // Each NUL ends one string, so "a\0b\0\0" gives "a", "b" and "". The odd last one is the list's
  // end and is dropped below, leaving one pair.
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] != '\0') continue;
    strings.emplace_back(data.data() + start, i - start);
    start = i + 1;
  }
  // The list's own terminator (and any padding) is no operation.
  while (strings.size() % 2 != 0 && !strings.empty() && strings.back().empty()) strings.pop_back();
  for (size_t i = 0; i + 1 < strings.size(); i += 2) moves.emplace_back(strings[i], strings[i + 1]);
  return moves;
}

std::string SystemPath(const std::string& path) { return "\\??\\" + path; }

std::string WininitPath() {
  char folder[MAX_PATH] = "";
  const UINT n = GetWindowsDirectoryA(folder, sizeof folder);
  // A result not below the buffer size is the length needed, not a length written.
  if (n == 0 || n >= sizeof folder) return "";
  return std::string(folder) + "\\wininit.ini";
}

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
    // Splits at the first '=', so later ones stay in the value. Repeated keys are kept as separate
    // pairs.
    if (inRename && equals != std::string::npos)
      renames.emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
  return renames;
}

std::string ShortPath(const std::string& path) {
  char out[MAX_PATH] = "";
  const DWORD n = GetShortPathNameA(path.c_str(), out, sizeof out);
  return n > 0 && n < sizeof out ? std::string(out) : std::string();
}

}  // namespace restarttest
