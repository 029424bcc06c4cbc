// Which folder a path names, as its file system knows it. Two paths that reach one folder give
// one identity, however they reach it: through a link that shows as a plain folder (a share
// whose server follows its own links), or a folder mounted a second time.
#pragma once

#include <cstdint>

struct FolderIdentity {
  uint64_t volume;
  uint64_t index;

  bool operator<(const FolderIdentity& other) const {
    return volume != other.volume ? volume < other.volume : index < other.index;
  }
};

// False where the system cannot tell: the 95/98/Me family opens no folders, and a folder may
// refuse to be opened.
bool IdentifyFolder(const char* path, FolderIdentity* identity);
