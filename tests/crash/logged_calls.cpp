#include "tests/crash/logged_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "scan/beside_copy.h"
#include "scan/platform_family.h"

namespace crashlog {
namespace {

int MakeFolder(const char* path, mode_t mode) {
  const int result = mkdir(path, mode);
  if (result == 0) NoteOperation(FileOperation::kMakeFolder, CanonicalFilePath(path));
  return result;
}

int Open(const char* path, int flags, mode_t mode) {
  const int fd = open(path, flags, mode);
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

int Remove(const char* path) {
  const std::string canonical = CanonicalFilePath(path);
  const int result = unlink(path);
  if (result == 0) NoteOperation(FileOperation::kRemove, canonical);
  return result;
}

}  // namespace

const BackupCalls& LoggedBackupCalls() {
  static const BackupCalls calls = {MakeFolder, Open, Write, Sync, close, Remove};
  return calls;
}

std::unique_ptr<CRepairCopy> CModelRecord::NewCopy(CEngineFile& file) {
  return CBesideCopy::Make(file);
}

bool CModelRecord::Record(CEngineFile& file, CRepairCopy& copy) {
  NoteOperation(FileOperation::kRecord, CanonicalFilePath(file.Path()),
                CanonicalFilePath(copy.Path()));
  if (!FlushAllowed()) return m_platform == PLATFORM_WIN9X;
  NoteOperation(FileOperation::kFlushRecord, "");
  return true;
}

CReplacementRecord* NewModelRecord(short platform) {
  return new (std::nothrow) CModelRecord(platform);
}

}  // namespace crashlog
