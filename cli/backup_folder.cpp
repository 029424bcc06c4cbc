#include "cli/backup_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cli/plain_path.h"

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct HeldFolder {
  int fd;
  std::string path;
  struct stat st;
};

// The folders from "/" down to the one being opened, each opened from the one before it; all
// but the one handed out are closed with the chain.
class CFolderChain {
 public:
  ~CFolderChain() {
    for (const HeldFolder& folder : m_folders) close(folder.fd);
  }
  std::vector<HeldFolder>& folders() { return m_folders; }
  // Hands out the last folder's descriptor, which the chain then no longer closes.
  int TakeLast() {
    const int fd = m_folders.back().fd;
    m_folders.pop_back();
    return fd;
  }

 private:
  std::vector<HeldFolder> m_folders;
};

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string ModeText(mode_t mode) {
  char text[16];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Why the chain may not hold the backups, or "" when it may: the last folder is the backup
// folder itself, the others stand above it.
std::string Refusal(const std::vector<HeldFolder>& folders, uid_t user) {
  const HeldFolder* sticky = nullptr;  // the lowest sticky folder that others can write
  for (size_t i = 0; i < folders.size(); ++i) {
    const HeldFolder& folder = folders[i];
    const bool last = i + 1 == folders.size();
    if (folder.st.st_uid != 0 && folder.st.st_uid != user) {
      return folder.path + " belongs to uid " + std::to_string(folder.st.st_uid) +
             " (neither root nor the user running the scanner), who could change it";
    }
    if ((folder.st.st_mode & (S_IWGRP | S_IWOTH)) == 0) continue;
    // Nobody removes or renames what is not theirs in a sticky folder, so one may stand
    // above the backup folder; the backup folder itself never.
    if (last || (folder.st.st_mode & S_ISVTX) == 0) {
      return folder.path + " can be written by others than root and the user running the " +
             "scanner (mode " + ModeText(folder.st.st_mode) + ")";
    }
    sticky = &folder;
  }
  const HeldFolder& backup = folders.back();
  if (sticky != nullptr && backup.st.st_uid != 0) {
    return backup.path + " is not root's, and stands below " + sticky->path +
           ", which others can write (mode " + ModeText(sticky->st.st_mode) + ")";
  }
  return "";
}

// Opens `name` below the chain's last folder into the chain, without following a link.
bool Enter(CFolderChain* chain, const std::string& name, std::string* why) {
  std::vector<HeldFolder>& folders = chain->folders();
  const std::string at = Join(folders.back().path, name);
  const int fd = openat(folders.back().fd, name.c_str(), kFolderFlags);
  if (fd < 0) {
    const int error = errno;
    // O_NOFOLLOW with O_DIRECTORY refuses a link with ELOOP (or ENOTDIR on some systems).
    struct stat st;
    const bool link = error == ELOOP ||
                      (fstatat(folders.back().fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISLNK(st.st_mode));
    *why = link               ? at + " is a symbolic link"
           : error == ENOTDIR ? at + " is not a folder"
                              : at + " cannot be opened: " + std::strerror(error);
    return false;
  }
  folders.push_back({fd, at, {}});
  if (fstat(fd, &folders.back().st) != 0) {
    *why = at + " cannot be examined: " + std::strerror(errno);
    return false;
  }
  return true;
}

// Makes the missing folder `name` below the chain's last folder, the user's own and open to
// nobody else, once the folders it would stand below are known to be fit to hold it: a
// refused place gets no folder. Its name is on the disk before the first backup in it.
bool Make(CFolderChain* chain, const std::string& name, uid_t user, std::string* why) {
  std::vector<HeldFolder> would = chain->folders();
  HeldFolder made = {-1, Join(would.back().path, name), {}};
  made.st.st_uid = user;
  made.st.st_mode = S_IFDIR | 0700;
  would.push_back(made);
  *why = Refusal(would, user);
  if (!why->empty()) return false;
  const int parent = chain->folders().back().fd;
  if (mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) {
    *why = made.path + " cannot be made: " + std::strerror(errno);
    return false;
  }
  if (fsync(parent) != 0) {
    *why = made.path + " was made, but its name is not on the disk: " + std::strerror(errno);
    return false;
  }
  return true;
}

// Opens the plain absolute `path` folder by folder into `chain`, making the missing ones (see
// Make).
bool OpenChain(const std::string& path, uid_t user, CFolderChain* chain, std::string* why) {
  std::vector<HeldFolder>& folders = chain->folders();
  const int root = open("/", kFolderFlags);
  if (root < 0) {
    *why = std::string("/ cannot be opened: ") + std::strerror(errno);
    return false;
  }
  folders.push_back({root, "/", {}});
  if (fstat(root, &folders.back().st) != 0) {
    *why = std::string("/ cannot be examined: ") + std::strerror(errno);
    return false;
  }
  for (const std::string& name : NamesOf(path)) {
    struct stat st;
    const bool missing =
        fstatat(folders.back().fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
    if (missing && !Make(chain, name, user, why)) return false;
    if (!Enter(chain, name, why)) return false;
  }
  return true;
}

}  // namespace

CBackupFolder::~CBackupFolder() {
  if (m_fd >= 0) close(m_fd);
}

bool CBackupFolder::Open(const std::string& path, uid_t user, std::string* why) {
  // ".." takes the chain back to the folder above, as the walk's paths do: lexically.
  const std::string absolute = PlainAbsolutePath(path);
  if (absolute.empty()) {
    *why = "the working folder cannot be found: " + std::string(std::strerror(errno));
    return false;
  }
  CFolderChain chain;
  if (!OpenChain(absolute, user, &chain, why)) return false;
  *why = Refusal(chain.folders(), user);
  if (!why->empty()) return false;
  m_identity = chain.folders().back().st;
  m_fd = chain.TakeLast();
  return true;
}
