#include "platform/file_stream.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>

FILE* OpenFileStream(const char* path, bool forWriting) {
  if (path == nullptr) return nullptr;
  // Others may go on reading a file under repair, but not write it.
  return forWriting ? _fsopen(path, "r+b", _SH_DENYWR) : std::fopen(path, "rb");
}

bool FlushStreamToDisk(FILE* stream) {
  // _commit asks the system to write the file's data to the disk (FlushFileBuffers).
  return std::fflush(stream) == 0 && _commit(_fileno(stream)) == 0;
}

FILE* StreamOverHandle(HANDLE handle, bool forWriting) {
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  // From here the run-time owns the handle: closing the stream closes it.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), forWriting ? 0 : _O_RDONLY);
  if (fd == -1) {
    CloseHandle(handle);
    return nullptr;
  }
  FILE* stream = _fdopen(fd, forWriting ? "r+b" : "rb");
  if (stream == nullptr) _close(fd);
  return stream;
}

#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/native/file_operation_log.h"
#include "platform/native/logged_stream.h"

FILE* OpenFileStream(const char* path, bool forWriting) {
  if (path == nullptr) return nullptr;
  // Without blocking, so that a FIFO with no writer cannot hold the open.
  const int fd = open(path, (forWriting ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  // The read-only attribute binds root too, and the locks are those of the Win32 layer: a
  // reader shares the file with other readers, a writer with nobody.
  const bool usable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                      (!forWriting || (st.st_mode & S_IWUSR) != 0) &&
                      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 &&
                      flock(fd, (forWriting ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0;
  if (!usable) {
    close(fd);
    return nullptr;
  }
  // A test that logs file operations sees the writes of the stream as they reach the file.
  FILE* stream = forWriting && InstalledFileOperationLog() != nullptr
                     ? OpenLoggedStream(fd, st)
                     : fdopen(fd, forWriting ? "r+b" : "rb");
  if (stream == nullptr) close(fd);
  return stream;
}

bool FlushStreamToDisk(FILE* stream) {
  if (std::fflush(stream) != 0) return false;
  int fd = fileno(stream);
  if (fd < 0) fd = LoggedStreamDescriptor(stream);
  return fd >= 0 && FlushFileBuffers(HandleFromFd(fd)) != FALSE;
}

FILE* StreamOverHandle(HANDLE handle, bool forWriting) {
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  // The handle is a descriptor of the Win32 layer's; the stream takes it over.
  FILE* stream =
      fdopen(static_cast<int>(reinterpret_cast<intptr_t>(handle)), forWriting ? "r+b" : "rb");
  if (stream == nullptr) CloseHandle(handle);
  return stream;
}
#endif
