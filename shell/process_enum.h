// The running processes with the full paths of their executables. Windows lists them through
// different interfaces on its two families (tool-help on 95/98/Me, PSAPI on NT), hence one
// interface here and one implementation for each family.
#pragma once

#include "platform/win32_api.h"

class CProcessEnum {
 public:
  // Delivers the next process of the walk: its id and, in path (pathSize bytes), the path of
  // its executable. False when the walk is over; what was written then means nothing.
  virtual bool NextProcess(DWORD& processId, char* path, DWORD pathSize) = 0;
  // Positions the walk before the first process of the last snapshot.
  virtual bool FirstProcess() = 0;
  // Records the system's current list of processes.
  virtual bool TakeSnapshot() = 0;
  virtual ~CProcessEnum() {}
};
