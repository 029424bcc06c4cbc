#include "scan/wininit_record.h"

#include <cstring>
#include <string>

#include "platform/win32_api.h"
#include "scan/beside_copy.h"

namespace {

constexpr char kWininit[] = "wininit.ini";

// The system keeps profile lines in a cache of its own; this writes it to the file. The call
// returns FALSE even when it did so, so its result tells nothing.
void WriteProfileCache() { WritePrivateProfileStringA(nullptr, nullptr, nullptr, kWininit); }

// wininit.ini itself on the disk: what the profile functions wrote may still be only in the
// system's file cache, and a crash would lose the record that the rows then promise.
bool FlushWininit() {
  char folder[MAX_PATH];
  const UINT length = GetWindowsDirectoryA(folder, sizeof folder);
  if (length == 0 || length >= sizeof folder) return false;
  std::string path(folder, length);
  if (path.back() != '\\') path += '\\';
  path += kWininit;
  // Writing access, which the flush needs; shared, as the profile functions may hold it open.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool flushed = FlushFileBuffers(file) != FALSE;
  return CloseHandle(file) != FALSE && flushed;
}

}  // namespace

bool WininitPathFor(const char* path, char (&out)[260]) {
  out[0] = '\0';
  const DWORD length = GetShortPathNameA(path, out, sizeof out);
  if (length == 0 || length >= sizeof out) {
    out[0] = '\0';
    return false;
  }
  // A key or value that the profile reader would split or skip names another file.
  if (std::strchr(out, '=') != nullptr || out[0] == ';' || out[0] == '[') {
    out[0] = '\0';
    return false;
  }
  return true;
}

std::unique_ptr<CRepairCopy> CWininitRecord::NewCopy(CEngineFile& file) {
  return CBesideCopy::Make(file);
}

bool CWininitRecord::Record(CEngineFile& file, CRepairCopy& copy) {
  char key[260];
  char value[260];
  if (!WininitPathFor(file.Path(), key) || !WininitPathFor(copy.Path(), value)) return false;
  if (!WritePrivateProfileStringA("rename", key, value, kWininit)) return false;
  WriteProfileCache();
  if (FlushWininit()) return true;
  // Not known to be on the disk, so not recorded: the line goes again, and the caller removes
  // the copy it named.
  WritePrivateProfileStringA("rename", key, nullptr, kWininit);
  WriteProfileCache();
  return false;
}
