// POSIX implementation of the directory search declared in find_files.h.
#include "platform/native/find_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

namespace {

struct Search {
  DIR* dir;
};

// Fills the entry from the next directory entry; false at the end, with errno 0, or when the
// listing failed, with errno set.
bool NextEntry(Search* search, WIN32_FIND_DATAA* data) {
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(search->dir);
    if (entry == nullptr) return false;
    const size_t length = std::strlen(entry->d_name);
    if (length >= sizeof data->cFileName) continue;  // cannot be named in an entry
    std::memcpy(data->cFileName, entry->d_name, length + 1);
    data->cAlternateFileName[0] = '\0';
    data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    data->nFileSizeHigh = 0;
    data->nFileSizeLow = 0;
    struct stat st;
    // An entry that vanished since the listing stays a plain entry; examining it fails later.
    if (fstatat(dirfd(search->dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    struct stat target;
    if (S_ISLNK(st.st_mode) && fstatat(dirfd(search->dir), entry->d_name, &target, 0) == 0 &&
        S_ISDIR(target.st_mode)) {
      attributes |= FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    }
    if ((st.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    if (attributes != 0) data->dwFileAttributes = attributes;
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    return true;
  }
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
  if (pattern == nullptr || data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::string text(pattern);
  const size_t slash = text.rfind('/');
  const std::string wildcard = slash == std::string::npos ? text : text.substr(slash + 1);
  if (wildcard != "*.*" && wildcard != "*") {
    SetLastError(ERROR_INVALID_PARAMETER);  // only whole-directory searches are needed
    return INVALID_HANDLE_VALUE;
  }
  std::string folder = slash == std::string::npos ? "." : text.substr(0, slash);
  if (folder.empty()) folder = "/";
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    // As Windows tells them: a folder that is not there, or one that may not be listed.
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  Search* search = new (std::nothrow) Search{dir};
  if (search == nullptr || !NextEntry(search, data)) {
    const bool failed = search == nullptr || errno != 0;
    closedir(dir);
    delete search;
    // No entry at all: what Windows says of a pattern that matches nothing.
    SetLastError(failed ? ERROR_READ_FAULT : ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return search;
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr || data == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (NextEntry(static_cast<Search*>(handle), data)) return TRUE;
  SetLastError(errno != 0 ? ERROR_READ_FAULT : ERROR_NO_MORE_FILES);
  return FALSE;
}

BOOL FindClose(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Search* search = static_cast<Search*>(handle);
  closedir(search->dir);
  delete search;
  return TRUE;
}

DWORD GetShortPathNameA(LPCSTR, CHAR* shortPath, DWORD size) {
  if (shortPath != nullptr && size > 0) shortPath[0] = '\0';
  SetLastError(ERROR_NOT_SUPPORTED);
  return 0;
}
