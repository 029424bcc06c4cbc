// Which file or folder a handle or path names, as its file system knows it: the volume's
// serial number and the file index. Two names that reach one file give one identity, however
// they reach it; two files on one volume never share one.
#pragma once

#include <cstdint>

struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;

  bool operator==(const FileIdentity& other) const {
    return volume == other.volume && index == other.index;
  }
  bool operator!=(const FileIdentity& other) const { return !(*this == other); }
  bool operator<(const FileIdentity& other) const {
    return volume != other.volume ? volume < other.volume : index < other.index;
  }
};
