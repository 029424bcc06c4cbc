// Files that cannot be read beside whoever holds them: held by another process without read
// sharing (a service's database, the paging file, a registry hive) or for writing, and this
// scanner's own output files, which it holds for writing itself.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/engine_file.h"

// Which file a handle reaches, as its file system numbers it.
struct HeldIdentity {
  DWORD volume;
  DWORD indexHigh;
  DWORD indexLow;
  bool operator==(const HeldIdentity& other) const {
    return volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow;
  }
};

// Whether the open that the engines read through (reading, sharing only reading) is refused
// because of how the file is held: ERROR_SHARING_VIOLATION.
bool HeldAgainstReading(CEngineFile& file);

// The identities of this process's standard output and error, where they are disk files.
std::vector<HeldIdentity> OwnOutputFiles();

// Whether the file is one of `files`, asked through an open that reads nothing and so is
// refused to no holder (where the system cannot tell, false).
bool IsOneOf(CEngineFile& file, const std::vector<HeldIdentity>& files);
