// Opens files by name from listed folders, from whichever thread examines them. The thread
// that listed a folder holds it in its own descriptor table; another thread opens N/name
// below the owner's /proc/self/task/TID/fd, which it keeps open for the next file from that
// owner's folders: one system call a file, as from a folder of its own. (Opening each
// folder again in its own table first cost a second one a file, since most folders of a
// volume hold a file or two: --jobs 1 took a third longer.)
#pragma once

#include <memory>

#include "cli/walk_items.h"

class CFileOpener {
 public:
  CFileOpener() = default;
  ~CFileOpener();
  CFileOpener(const CFileOpener&) = delete;
  CFileOpener& operator=(const CFileOpener&) = delete;

  // Opens `name` below `folder` from the calling thread; -1 with errno as openat.
  int OpenBelow(const COpenFolder& folder, const char* name, int flags);

 private:
  const CDescriptorTable* m_table = nullptr;  // whose descriptors m_descriptors lists
  int m_descriptors = -1;                     // the last owner's /proc/self/task/TID/fd
};
