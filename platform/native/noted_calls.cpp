/*
 * Makes the system calls that change or flush files and, when a log is installed, notes the ones
 * that succeeded. The note comes after the call, but whatever the call would alter, such as a
 * file's absence, the write offset or a removed name's path, is read beforehand. Flushes first ask
 * FlushAllowed and may be refused without reaching the system; otherwise callers get the system's
 * own result.
 */
#include "platform/native/noted_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/native/file_operation_log.h"

namespace {

bool Logging() { return InstalledFileOperationLog() != nullptr; }

void NoteWritten(int fd, off_t offset, const void* data, ssize_t written) {
  CFileOperationLog* log = InstalledFileOperationLog();
  // A failed or empty write changed nothing, and a negative offset means the position is not
  // known. After a short write only the bytes taken are noted: 3 out of 10 gives 3.
  if (log == nullptr || written <= 0 || offset < 0) return;
  FileOperation op;
  op.kind = FileOperation::kWrite;
  op.path = PathOfDescriptor(fd);
  op.offset = static_cast<uint64_t>(offset);
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  op.bytes.assign(bytes, bytes + written);
  log->Add(std::move(op));
}

// The path of `name` below the open folder `folder`, for the log.
std::string PathBelow(int folder, const char* name) {
  return PathOfDescriptor(folder) + "/" + name;
}

}  // namespace

int NotedOpen(const char* path, int flags, mode_t mode) {
  // Whether this open makes the file, asked only for the log.
  struct stat st;
  const bool made = (flags & O_CREAT) != 0 && Logging() && stat(path, &st) != 0;
  const int fd = open(path, flags, mode);
  // Creating together with truncating counts as a create even for a file that was there, since it
  // is left empty as a new one would be.
  if (fd >= 0 && Logging() && (made || (flags & (O_CREAT | O_TRUNC)) == (O_CREAT | O_TRUNC)))
    NoteOperation(FileOperation::kCreate, PathOfDescriptor(fd));
  return fd;
}

int NotedEmpty(int fd) {
  const int result = ftruncate(fd, 0);
  if (result == 0 && Logging()) NoteOperation(FileOperation::kCreate, PathOfDescriptor(fd));
  return result;
}

ssize_t NotedWrite(int fd, const void* data, size_t length) {
  // Taken before the write, which moves the offset past the data. Without a log it is -1 and costs
  // no system call.
  const off_t at = Logging() ? lseek(fd, 0, SEEK_CUR) : -1;
  const ssize_t written = write(fd, data, length);
  NoteWritten(fd, at, data, written);
  return written;
}

ssize_t NotedPwrite(int fd, const void* data, size_t length, off_t offset) {
  const ssize_t written = pwrite(fd, data, length, offset);
  NoteWritten(fd, offset, data, written);
  return written;
}

int NotedFdatasync(int fd) {
  if (!FlushAllowed()) {
    // To the caller a refused flush looks like a disk error.
    errno = EIO;
    return -1;
  }
  int result;
  do {
    result = fdatasync(fd);
  } while (result != 0 && errno == EINTR);
  if (result == 0 && Logging()) NoteOperation(FileOperation::kFlush, PathOfDescriptor(fd));
  return result;
}

int NotedFsync(int fd) {
  if (!FlushAllowed()) {
    errno = EIO;
    return -1;
  }
  const int result = fsync(fd);
  struct stat st;
  if (result == 0 && Logging() && fstat(fd, &st) == 0) {
    NoteOperation(S_ISDIR(st.st_mode) ? FileOperation::kFlushFolder : FileOperation::kFlush,
                  PathOfDescriptor(fd));
  }
  return result;
}

int NotedUnlink(const char* path) {
  // The name goes with the call, so its canonical form is taken before.
  const std::string canonical = Logging() ? CanonicalFilePath(path) : std::string();
  const int result = unlink(path);
  if (result == 0 && Logging()) NoteOperation(FileOperation::kRemove, canonical);
  return result;
}

int NotedOpenat(int folder, const char* name, int flags, mode_t mode) {
  struct stat st;
  // Links are not followed here, so a dangling link counts as a name already there; the stat in
  // NotedOpen follows it and finds nothing.
  const bool made =
      (flags & O_CREAT) != 0 && Logging() && fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0;
  const int fd = openat(folder, name, flags, mode);
  if (fd >= 0 && Logging() && (made || (flags & (O_CREAT | O_TRUNC)) == (O_CREAT | O_TRUNC)))
    NoteOperation(FileOperation::kCreate, PathOfDescriptor(fd));
  return fd;
}

int NotedMkdirat(int folder, const char* name, mode_t mode) {
  const int result = mkdirat(folder, name, mode);
  // mkdirat returns no descriptor to ask, so the path is put together from the folder's own and
  // the name.
  if (result == 0 && Logging()) NoteOperation(FileOperation::kMakeFolder, PathBelow(folder, name));
  return result;
}

int NotedUnlinkat(int folder, const char* name) {
  const std::string path = Logging() ? PathBelow(folder, name) : std::string();
  const int result = unlinkat(folder, name, 0);
  if (result == 0 && Logging()) NoteOperation(FileOperation::kRemove, path);
  return result;
}
