// The path of the file under examination, handed from the scan run's thread to the dialog's
// thread through a lock instead of a message: the run writes every path as its file comes and
// never waits on the status line; the dialog takes the newest one when it next shows one.
#pragma once

#include <windows.h>

class CExaminedPath {
 public:
  CExaminedPath();
  ~CExaminedPath();
  CExaminedPath(const CExaminedPath&) = delete;
  CExaminedPath& operator=(const CExaminedPath&) = delete;

  // Run's thread: the file now under examination.
  void Set(const char* path);
  // Run's thread: no path to show until the next Set, so that none shown late replaces the
  // text the status line gets next.
  void Clear();
  // Dialog's thread: copies the path set since the last take into `out`; false when there is
  // none (nothing set, or cleared since).
  bool TakeNew(char (&out)[MAX_PATH]);

 private:
  CRITICAL_SECTION m_lock;
  char m_path[MAX_PATH];
  bool m_new;
};
