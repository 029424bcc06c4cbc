#include "cli/backup_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/native/noted_calls.h"

namespace {

bool MakeFoldersFor(const std::string& path, size_t from, const BackupCalls& calls) {
  for (size_t slash = path.find('/', from); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (calls.makeFolder(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool WriteAll(int fd, const char* data, size_t length, const BackupCalls& calls) {
  while (length > 0) {
    const ssize_t written = calls.write(fd, data, length);
    if (written <= 0) return false;
    data += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

bool CopyContent(int source, int target, const BackupCalls& calls) {
  std::vector<char> buffer(1 << 16);
  off_t offset = 0;
  for (;;) {
    const ssize_t got = pread(source, buffer.data(), buffer.size(), offset);
    if (got < 0) return false;
    if (got == 0) return true;
    if (!WriteAll(target, buffer.data(), static_cast<size_t>(got), calls)) return false;
    offset += got;
  }
}

// The names in `folder` on the disk: its new entries reach the disk only with it.
bool SyncFolder(const std::string& folder, const BackupCalls& calls) {
  const int fd = calls.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool synced = calls.sync(fd) == 0;
  return calls.close(fd) == 0 && synced;
}

// Every folder from the copy's own up to backupDir: each holds the name of the copy or of a
// folder below it, which this backup or another thread's may have just made.
bool SyncFoldersUpTo(const std::string& target, size_t backupDirLength, const BackupCalls& calls) {
  for (size_t slash = target.rfind('/'); slash != std::string::npos && slash >= backupDirLength;
       slash = slash == 0 ? std::string::npos : target.rfind('/', slash - 1)) {
    if (!SyncFolder(target.substr(0, slash), calls)) return false;
  }
  return true;
}

}  // namespace

const BackupCalls& SystemBackupCalls() {
  // Each notes itself in the file operation log that the crash-state tests install.
  static const BackupCalls calls = {NotedMkdir, NotedOpen, NotedWrite,
                                    NotedFsync, close,     NotedUnlink};
  return calls;
}

bool BackupCopy(int source, const std::string& backupDir, const std::string& relative,
                const BackupCalls& calls) {
  struct stat st;
  if (fstat(source, &st) != 0 || relative.empty()) return false;
  const std::string target = backupDir + "/" + relative;
  if (!MakeFoldersFor(target, backupDir.size() + 1, calls)) return false;
  const int fd =
      calls.open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  bool copied = CopyContent(source, fd, calls) && futimens(fd, times) == 0 &&
                fchmod(fd, st.st_mode & 0777) == 0 && calls.sync(fd) == 0;
  if (calls.close(fd) != 0) copied = false;
  // The copy can be found after a crash only once its name and the names of the folders on
  // its way are on the disk too: all of that before the original is first written.
  copied = copied && SyncFoldersUpTo(target, backupDir.size(), calls);
  if (!copied) calls.remove(target.c_str());
  return copied;
}
