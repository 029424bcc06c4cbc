// Another process that holds a file open while the object lives: with read sharing, as a
// running program holds its image (others may read, nobody may write), or with no sharing.
#pragma once

#include <string>

namespace testfs {

class FileHolder {
 public:
  FileHolder(const std::string& path, bool shareRead);
  ~FileHolder();
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;
  // True once the other process has the file open.
  bool holding() const { return holding_; }

 private:
  bool holding_ = false;
#ifdef _WIN32
  void* process_ = nullptr;
  void* input_ = nullptr;  // closing it tells the holder to let go
#else
  int pid_ = -1;
#endif
};

}  // namespace testfs
