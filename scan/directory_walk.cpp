/*
 * Lists one folder with the run-time search, hands its files to the visitor and calls itself for
 * subfolders, so each level's search handle stays open until its subtree is done.
 */
#include "scan/directory_walk.h"

#include <cstring>
#include <string>

#include "platform/win32_api.h"

namespace {

// Following either entry would walk the same folder again or climb to its parent.
bool IsDotOrDotDot(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

}  // namespace

void WalkDirectory(char* path, const std::atomic<int>& stop, CWalkVisitor& visitor) {
  // A drive root "C:\" becomes "C:", so that entries read "C:\name".
  const size_t length = std::strlen(path);
  if (length > 0 && path[length - 1] == kPathSeparator) path[length - 1] = '\0';

  const std::string folder(path);
  const std::string pattern = folder + kPathSeparator + "*.*";
  _finddata_t record;
  const intptr_t search = _findfirst(pattern.c_str(), &record);
  if (search == -1) return;  // no entries, missing, or not listable

  int step = 0;
  while (step == 0 && stop.load() == 0) {
    const bool directory = (record.attrib & _A_SUBDIR) != 0;
    if (!directory || !IsDotOrDotDot(record.name)) {
      const std::string entry = folder + kPathSeparator + record.name;
      // An entry of 259 characters still fits with its NUL; one of 260 is only reported.
      if (entry.size() >= kWalkPathSize) {
        visitor.OnPathTooLong(entry.c_str());
      } else {
        char copy[kWalkPathSize];
        std::memcpy(copy, entry.c_str(), entry.size() + 1);
        if (directory) {
          WalkDirectory(copy, stop, visitor);
        } else {
          visitor.OnFile(copy);
        }
      }
    }
    step = _findnext(search, &record);
  }
  // Also reached when the stop flag ends the loop, so each level releases its handle.
  _findclose(search);
}
