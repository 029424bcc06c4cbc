// The folder tree that both whole-run benchmarks scan: copies of the prefix's own PE files
// (C:\windows\system32) and small files that are no images, spread over nested folders. It
// lives in a fresh folder under the Wine user's temporary folder and goes with the object.
#pragma once

#include <string>

#include "tests/support/test_files.h"

class CScanTree {
 public:
  CScanTree();
  CScanTree(const CScanTree&) = delete;
  CScanTree& operator=(const CScanTree&) = delete;

  // False when the tree could not be made in full (no PE files found, a copy failed).
  bool Made() const { return m_made; }
  const std::string& Path() const { return m_dir.path(); }
  int Files() const { return m_peFiles + m_otherFiles; }
  int PeFiles() const { return m_peFiles; }
  int OtherFiles() const { return m_otherFiles; }
  double Megabytes() const { return m_bytes / (1024.0 * 1024.0); }

 private:
  testfs::TempDir m_dir;
  bool m_made = false;
  int m_peFiles = 0;
  int m_otherFiles = 0;
  double m_bytes = 0;
};
