// The running processes on either Windows family: asks the system which family it runs on and
// walks the processes with the enumerator for that family, which it owns.
#pragma once

#include "shell/process_enum.h"

class CProcessList {
 public:
  CProcessList();
  virtual ~CProcessList();
  CProcessList(const CProcessList&) = delete;
  CProcessList& operator=(const CProcessList&) = delete;

  // Takes a snapshot and positions the walk before its first process; false when there is
  // nothing to walk (a platform of neither family).
  bool StartWalk();
  // The next process of the walk; false when the walk is over.
  bool NextProcess(DWORD& processId, char* path, DWORD pathSize);

  // The enumerator chosen, or none.
  const CProcessEnum* Enumerator() const { return m_pEnum; }

 private:
  CProcessEnum* m_pEnum;
};
