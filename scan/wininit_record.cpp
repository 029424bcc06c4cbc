#include "scan/wininit_record.h"

#include <cstring>

#include "platform/win32_api.h"
#include "scan/beside_copy.h"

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
  if (!WritePrivateProfileStringA("rename", key, value, "wininit.ini")) return false;
  // The system keeps profile lines in a cache of its own; this writes it to the file. The
  // call returns FALSE even when it did so, so its result tells nothing.
  WritePrivateProfileStringA(nullptr, nullptr, nullptr, "wininit.ini");
  return true;
}
