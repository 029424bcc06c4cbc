// The folder that --backup names, opened once and checked before the scan touches a file:
// root writes the copies there, so nobody else may be able to change it or a folder above
// it. Every copy is then made below its descriptor, never by its path.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

class CBackupFolder {
 public:
  CBackupFolder() = default;
  ~CBackupFolder();
  CBackupFolder(const CBackupFolder&) = delete;
  CBackupFolder& operator=(const CBackupFolder&) = delete;

  // Opens `path` from "/" down (a relative one from the working folder's own path), each
  // folder by name from the one above it, without following a link, making the missing
  // ones (the user's, mode 0700) where the folders above pass, and checks each:
  //  - none may be a link;
  //  - each belongs to root or to `user` (the scanner's user), and none can be written by
  //    its group or by others,
  //  - except a folder above the last one that is sticky (as /tmp is), where nobody removes
  //    or renames what is not theirs: it may be writable by others where the last folder
  //    is root's.
  // False when one is refused or cannot be opened, with `why` naming it and saying why.
  bool Open(const std::string& path, uid_t user, std::string* why);

  int fd() const { return m_fd; }
  // The folder as fstat saw it when it was opened: the walk never enters it.
  const struct stat& identity() const { return m_identity; }

 private:
  int m_fd = -1;
  struct stat m_identity = {};
};
