// A listed folder as a descriptor that is good in the calling thread, to open its files by
// name. The thread that listed the folder holds it in its own descriptor table; any other
// thread opens the same open folder again in its own table (CDescriptorTable::OpenAgain),
// once, and keeps it while the files that follow come from that folder, as the files of a
// batch mostly do: one reopening a folder rather than one a file.
#pragma once

#include <memory>

#include "cli/walk_items.h"

class CReachedFolder {
 public:
  CReachedFolder() = default;
  ~CReachedFolder();
  CReachedFolder(const CReachedFolder&) = delete;
  CReachedFolder& operator=(const CReachedFolder&) = delete;

  // The descriptor of `folder` in the calling thread's table, good until the next call;
  // -1 with errno set when it cannot be opened again.
  int Descriptor(const std::shared_ptr<const COpenFolder>& folder);

 private:
  void Drop();

  // Kept with its copy, so that a folder freed and another made at its address is never
  // taken for it.
  std::shared_ptr<const COpenFolder> m_folder;
  int m_fd = -1;  // the copy in this thread's table
};
