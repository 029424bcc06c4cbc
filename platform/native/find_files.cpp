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

// Fills the record from the next directory entry; false at the end.
bool NextEntry(Search* search, _finddata_t* record) {
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(search->dir);
    if (entry == nullptr) return false;
    const size_t length = std::strlen(entry->d_name);
    if (length >= sizeof record->name) continue;  // cannot be named in a record
    std::memcpy(record->name, entry->d_name, length + 1);
    record->attrib = _A_NORMAL;
    record->size = 0;
    struct stat st;
    // An entry that vanished since the listing stays a plain entry; examining it fails later.
    if (fstatat(dirfd(search->dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISDIR(st.st_mode)) record->attrib |= _A_SUBDIR;
      if ((st.st_mode & S_IWUSR) == 0) record->attrib |= _A_RDONLY;
      record->size = st.st_size;
    }
    return true;
  }
}

}  // namespace

intptr_t _findfirst(const char* pattern, _finddata_t* record) {
  if (pattern == nullptr || record == nullptr) return -1;
  const std::string text(pattern);
  const size_t slash = text.rfind('/');
  const std::string wildcard = slash == std::string::npos ? text : text.substr(slash + 1);
  if (wildcard != "*.*" && wildcard != "*") {
    errno = EINVAL;  // only whole-directory searches are needed
    return -1;
  }
  std::string folder = slash == std::string::npos ? "." : text.substr(0, slash);
  if (folder.empty()) folder = "/";
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return -1;
  Search* search = new (std::nothrow) Search{dir};
  if (search == nullptr) {
    closedir(dir);
    return -1;
  }
  if (!NextEntry(search, record)) {
    closedir(dir);
    delete search;
    return -1;
  }
  return reinterpret_cast<intptr_t>(search);
}

int _findnext(intptr_t handle, _finddata_t* record) {
  if (handle == -1 || handle == 0 || record == nullptr) return -1;
  return NextEntry(reinterpret_cast<Search*>(handle), record) ? 0 : -1;
}

int _findclose(intptr_t handle) {
  if (handle == -1 || handle == 0) return -1;
  Search* search = reinterpret_cast<Search*>(handle);
  closedir(search->dir);
  delete search;
  return 0;
}
