#include "tests/crash/logged_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "scan/platform_family.h"

namespace crashlog {
namespace {

// The path of `name` below the open folder `folder`, for the log.
std::string PathBelow(int folder, const char* name) {
  return PathOfDescriptor(folder) + "/" + name;
}

int MakeFolder(int folder, const char* name, mode_t mode) {
  const int result = mkdirat(folder, name, mode);
  if (result == 0) NoteOperation(FileOperation::kMakeFolder, PathBelow(folder, name));
  return result;
}

int Open(int folder, const char* name, int flags, mode_t mode) {
  const int fd = openat(folder, name, flags, mode);
  if (fd >= 0 && (flags & O_CREAT) != 0) NoteCreate(fd);
  return fd;
}

ssize_t Write(int fd, const void* data, size_t length) {
  const off_t at = lseek(fd, 0, SEEK_CUR);
  const ssize_t written = write(fd, data, length);
  if (written > 0 && at >= 0) {
    NoteWrite(fd, static_cast<uint64_t>(at), data, static_cast<size_t>(written));
  }
  return written;
}

int Sync(int fd) {
  if (!FlushAllowed()) {
    errno = EIO;
    return -1;
  }
  const int result = fsync(fd);
  struct stat st;
  if (result == 0 && fstat(fd, &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      NoteOperation(FileOperation::kFlushFolder, PathOfDescriptor(fd));
    } else {
      NoteFlush(fd);
    }
  }
  return result;
}

int Remove(int folder, const char* name) {
  const std::string path = PathBelow(folder, name);
  const int result = unlinkat(folder, name, 0);
  if (result == 0) NoteOperation(FileOperation::kRemove, path);
  return result;
}

}  // namespace

const BackupCalls& LoggedBackupCalls() {
  static const BackupCalls calls = {MakeFolder, Open, Write, Sync, close, Remove};
  return calls;
}

bool CModelRecord::Record(const char* path, const char* copy) {
  NoteOperation(FileOperation::kRecord, CanonicalFilePath(path), CanonicalFilePath(copy));
  if (!FlushAllowed()) return m_platform == PLATFORM_WIN9X;
  NoteOperation(FileOperation::kFlushRecord, "");
  return true;
}

CReplacementRecord* NewModelRecord(short platform) {
  return new (std::nothrow) CModelRecord(platform);
}

}  // namespace crashlog
