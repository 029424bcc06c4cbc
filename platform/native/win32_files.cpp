// POSIX implementation of the Win32 file subset declared in win32_files.h.
#include "platform/native/win32_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/native/noted_calls.h"

namespace {

// Kept per thread. Some calls, ReadFile and WriteFile among them, leave it alone on success, so
// check a call's return value before trusting it.
thread_local DWORD t_lastError = ERROR_SUCCESS;

// EISDIR comes from opening a folder for writing, and maps to the code CreateFileA gives when a
// folder opened for reading fails its regular-file test. Anything unlisted, such as EIO, becomes
// ERROR_INVALID_PARAMETER.
DWORD ErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case EWOULDBLOCK:
      return ERROR_SHARING_VIOLATION;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    default:
      return ERROR_INVALID_PARAMETER;
  }
}

// A handle is the descriptor number itself, so 0 is accepted as descriptor 0, and failure is
// marked by INVALID_HANDLE_VALUE, not by null. On false, *fd is left untouched.
bool FdFromHandle(HANDLE h, int* fd) {
  if (h == INVALID_HANDLE_VALUE) return false;
  intptr_t v = reinterpret_cast<intptr_t>(h);
  if (v < 0 || v > 0x7FFFFFFF) return false;
  *fd = static_cast<int>(v);
  return true;
}

// Returns false so that a BOOL function can store the error and return FALSE in one statement;
// functions returning a handle or a position call it only to store the code.
bool Fail(DWORD error) {
  t_lastError = error;
  return false;
}

bool HasOwnerWrite(const struct stat& st) { return (st.st_mode & S_IWUSR) != 0; }

}  // namespace

HANDLE HandleFromFd(int fd) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd)); }

DWORD GetLastError() { return t_lastError; }
void SetLastError(DWORD errorCode) { t_lastError = errorCode; }

// Opens first, then proves the file regular, takes the lock, and only then empties it. A failure
// after the open closes the descriptor, which also drops any lock. The security, flags and
// template arguments are ignored.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES,
                   DWORD creationDisposition, DWORD, HANDLE) {
  if (fileName == nullptr) {
    Fail(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const bool wantWrite = (desiredAccess & GENERIC_WRITE) != 0;
  int flags = wantWrite ? O_RDWR : O_RDONLY;
  // Without blocking, so that a FIFO with no writer cannot hold the open; only regular files
  // are opened at all (a FIFO's first read would block as well).
  flags |= O_CLOEXEC | O_NONBLOCK;
  switch (creationDisposition) {
    case OPEN_EXISTING:
      break;
    case OPEN_ALWAYS:
      flags |= O_CREAT;
      break;
    case CREATE_ALWAYS:
      flags |= O_CREAT | O_TRUNC;
      break;
    case CREATE_NEW:
      flags |= O_CREAT | O_EXCL;
      break;
    default:
      Fail(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  // The read-only attribute binds root too, as it does every user on Windows.
  struct stat st;
  // A failed stat is let through: the file may be about to be created, and otherwise the open
  // below reports the reason.
  if (wantWrite && stat(fileName, &st) == 0 && !HasOwnerWrite(st)) {
    Fail(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // Truncation must wait for the lock, or a conflicting open would still empty the file.
  const bool truncate = (flags & O_TRUNC) != 0;
  flags &= ~O_TRUNC;
  int fd = NotedOpen(fileName, flags, 0666);
  if (fd < 0) {
    Fail(ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  // Asks the descriptor, not the path, so the answer is about the file actually opened. This
  // refills st, whose size decides below whether there is anything to empty.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    Fail(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // A flock lock belongs to the open, not to the process, so two CreateFileA calls within one
  // process can conflict too.
  const int lock = (shareMode == 0) ? LOCK_EX : LOCK_SH;
  if (flock(fd, lock | LOCK_NB) != 0) {
    close(fd);
    Fail(ERROR_SHARING_VIOLATION);
    return INVALID_HANDLE_VALUE;
  }
  // A file just created or already empty has size 0 and is not truncated, so no emptying is noted
  // for it.
  if (truncate && st.st_size > 0 && NotedEmpty(fd) != 0) {
    close(fd);
    Fail(ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  t_lastError = ERROR_SUCCESS;
  return HandleFromFd(fd);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED) {
  int fd;
  if (bytesRead != nullptr) *bytesRead = 0;
  if (!FdFromHandle(file, &fd)) return Fail(ERROR_INVALID_HANDLE);
  DWORD done = 0;
  char* out = static_cast<char*>(buffer);
  // One read may return less than asked, so only 0 ends the loop early. Asked for 10 bytes with 4
  // left, it gets 4, then 0, and returns TRUE with a count of 4.
  while (done < bytesToRead) {
    ssize_t n = read(fd, out + done, bytesToRead - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (bytesRead != nullptr) *bytesRead = done;
      return Fail(ErrorFromErrno(errno));
    }
    if (n == 0) break;  // end of file: a short read, not a failure
    done += static_cast<DWORD>(n);
  }
  if (bytesRead != nullptr) *bytesRead = done;
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
               LPOVERLAPPED) {
  int fd;
  if (bytesWritten != nullptr) *bytesWritten = 0;
  if (!FdFromHandle(file, &fd)) return Fail(ERROR_INVALID_HANDLE);
  DWORD done = 0;
  const char* in = static_cast<const char*>(buffer);
  bool ok = true;
  while (done < bytesToWrite) {
    ssize_t n = NotedWrite(fd, in + done, bytesToWrite - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Leaves the loop instead of returning, so that bytes written before the error are still
      // reported.
      ok = Fail(ErrorFromErrno(errno));
      break;
    }
    done += static_cast<DWORD>(n);
  }
  if (bytesWritten != nullptr) *bytesWritten = done;
  return ok ? TRUE : FALSE;
}

DWORD SetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh, DWORD moveMethod) {
  int fd;
  if (!FdFromHandle(file, &fd)) {
    Fail(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  // Without a high part the distance is signed 32-bit, as on Windows.
  int64_t distance = distanceToMove;
  if (distanceToMoveHigh != nullptr) {
    // The low half goes through uint32_t so that its sign does not spill over the high half: high
    // 0 with low -1 gives 4294967295, and high 1 with low 0 gives 4294967296.
    distance = static_cast<int64_t>(
        (static_cast<uint64_t>(static_cast<uint32_t>(*distanceToMoveHigh)) << 32) |
        static_cast<uint32_t>(distanceToMove));
  }
  int64_t base = 0;
  if (moveMethod == FILE_CURRENT) {
    base = lseek(fd, 0, SEEK_CUR);
  } else if (moveMethod == FILE_END) {
    base = lseek(fd, 0, SEEK_END);
  } else if (moveMethod != FILE_BEGIN) {
    Fail(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // A base below 0 means lseek failed. From position 10 a move of -10 lands on 0 and passes, while
  // -11 is refused.
  if (base < 0 || (distance < 0 && -distance > base)) {
    Fail(ERROR_NEGATIVE_SEEK);  // the position stays where it was
    return INVALID_SET_FILE_POINTER;
  }
  int64_t target = base + distance;
  // Without a high part the new position must fit in 32 bits; Win32 fails otherwise and
  // leaves the position where it was.
  if (distanceToMoveHigh == nullptr && target > static_cast<int64_t>(0xFFFFFFFFu)) {
    Fail(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (lseek(fd, static_cast<off_t>(target), SEEK_SET) < 0) {
    Fail(ErrorFromErrno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  // Position 0x100000005 comes back as high part 1 and return value 5.
  if (distanceToMoveHigh != nullptr) *distanceToMoveHigh = static_cast<LONG>(target >> 32);
  t_lastError = ERROR_SUCCESS;  // lets a caller tell a landed 0xFFFFFFFF from a failure
  return static_cast<DWORD>(target);
}

BOOL FlushFileBuffers(HANDLE file) {
  int fd;
  if (!FdFromHandle(file, &fd)) return Fail(ERROR_INVALID_HANDLE);
  if (NotedFdatasync(fd) != 0) return Fail(ERROR_WRITE_FAULT);
  return TRUE;
}

BOOL CloseHandle(HANDLE object) {
  int fd;
  if (!FdFromHandle(object, &fd)) return Fail(ERROR_INVALID_HANDLE);
  if (close(fd) != 0) return Fail(ERROR_INVALID_HANDLE);
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR fileName) {
  struct stat st;
  if (fileName == nullptr || stat(fileName, &st) != 0) {
    Fail(ErrorFromErrno(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = 0;
  if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (!HasOwnerWrite(st)) attributes |= FILE_ATTRIBUTE_READONLY;
  // FILE_ATTRIBUTE_NORMAL is given only when no other bit is set; a read-only folder gives 0x11.
  return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// Only the read-only bit has a POSIX counterpart; the others are accepted and not kept.
BOOL SetFileAttributesA(LPCSTR fileName, DWORD fileAttributes) {
  struct stat st;
  if (fileName == nullptr || stat(fileName, &st) != 0) return Fail(ErrorFromErrno(errno));
  mode_t mode = st.st_mode & 07777;
  if (fileAttributes & FILE_ATTRIBUTE_READONLY) {
    // Takes away every write bit, while the other branch gives back only the owner's: 0664 becomes
    // 0444, and clearing the attribute then makes it 0644.
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  } else {
    mode |= S_IWUSR;
  }
  if (chmod(fileName, mode) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}

// Goes through CreateFileA for both files, so its locks and read-only check apply. A file copied
// onto itself is refused before it is emptied, because the target's exclusive lock conflicts with
// the source's shared one.
BOOL CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists) {
  if (existingFileName == nullptr || newFileName == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  HANDLE source = CreateFileA(existingFileName, GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  if (source == INVALID_HANDLE_VALUE) return FALSE;
  struct stat st;
  int sourceFd = -1;
  FdFromHandle(source, &sourceFd);
  if (fstat(sourceFd, &st) != 0) {
    CloseHandle(source);
    return Fail(ErrorFromErrno(errno));
  }
  // CREATE_NEW tests and creates in one step: nobody can put a file there in between.
  HANDLE target = CreateFileA(newFileName, GENERIC_WRITE, 0, nullptr,
                              failIfExists ? CREATE_NEW : CREATE_ALWAYS, 0, nullptr);
  if (target == INVALID_HANDLE_VALUE) {
    // Saved first, since a failing CloseHandle would overwrite it.
    const DWORD error = GetLastError();
    CloseHandle(source);
    return Fail(error);
  }
  bool ok = true;
  char buffer[65536];
  for (;;) {
    DWORD got = 0, put = 0;
    if (!ReadFile(source, buffer, sizeof buffer, &got, nullptr)) {
      ok = false;
      break;
    }
    if (got == 0) break;
    if (!WriteFile(target, buffer, got, &put, nullptr) || put != got) {
      ok = false;
      break;
    }
  }
  // Also saved before the closes. If only closing the target fails, this is still ERROR_SUCCESS,
  // and the fallback below supplies a code.
  const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  CloseHandle(source);
  if (!CloseHandle(target)) ok = false;
  if (!ok) {
    NotedUnlink(newFileName);
    return Fail(error != ERROR_SUCCESS ? error : ERROR_INVALID_PARAMETER);
  }
  // The copy carries the source's read-only attribute, as on Windows.
  if (!HasOwnerWrite(st)) SetFileAttributesA(newFileName, FILE_ATTRIBUTE_READONLY);
  t_lastError = ERROR_SUCCESS;
  return TRUE;
}

// The read-only test has to be made here, because unlink checks the folder's permissions, not the
// file's. Using lstat judges a symbolic link by itself, not by its target.
BOOL DeleteFileA(LPCSTR fileName) {
  struct stat st;
  if (fileName == nullptr || lstat(fileName, &st) != 0) return Fail(ErrorFromErrno(errno));
  if (S_ISDIR(st.st_mode) || !HasOwnerWrite(st)) return Fail(ERROR_ACCESS_DENIED);
  if (NotedUnlink(fileName) != 0) return Fail(ErrorFromErrno(errno));
  t_lastError = ERROR_SUCCESS;
  return TRUE;
}
