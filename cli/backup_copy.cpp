/*
 * Copies an open descriptor to a newly created file: parent folders first, then the content in 64
 * KB blocks, then times, mode and a sync. A failure once the target exists ends in its removal.
 */
#include "cli/backup_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// Folders before `from` must already exist. For backupDir "/b" and relative "x/y/f", `from` is 3,
// so "/b/x" and then "/b/x/y" are made.
bool MakeFoldersFor(const std::string& path, size_t from) {
  for (size_t slash = path.find('/', from); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, data, length);
    if (written <= 0) return false;
    data += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

bool CopyContent(int source, int target) {
  std::vector<char> buffer(1 << 16);
  off_t offset = 0;
  for (;;) {
    // pread leaves the caller's file position unchanged.
    const ssize_t got = pread(source, buffer.data(), buffer.size(), offset);
    if (got < 0) return false;
    if (got == 0) return true;
    if (!WriteAll(target, buffer.data(), static_cast<size_t>(got))) return false;
    offset += got;
  }
}

}  // namespace

bool BackupCopy(int source, const std::string& backupDir, const std::string& relative) {
  struct stat st;
  if (fstat(source, &st) != 0 || relative.empty()) return false;
  const std::string target = backupDir + "/" + relative;
  if (!MakeFoldersFor(target, backupDir.size() + 1)) return false;
  const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  // Times follow the last write, which would change them. The mode replaces 0600 only once the
  // content is complete, and drops set-ID and sticky bits.
  bool copied = CopyContent(source, fd) && futimens(fd, times) == 0 &&
                fchmod(fd, st.st_mode & 0777) == 0 && fsync(fd) == 0;
  if (close(fd) != 0) copied = false;
  if (!copied) unlink(target.c_str());
  return copied;
}
