#include "cli/backup_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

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

std::string AbsolutePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char* here = getcwd(nullptr, 0);
  if (here == nullptr) return "";
  const std::string absolute = std::string(here) + "/" + path;
  std::free(here);
  return absolute;
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string ModeText(mode_t mode) {
  char text[16];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Opens `path` folder by folder into `chain`. ".." takes the chain back to the folder above,
// which it holds already; "." and empty names stay where they are.
bool OpenChain(const std::string& path, CFolderChain* chain, std::string* why) {
  std::vector<HeldFolder>& folders = chain->folders();
  const int root = open("/", kFolderFlags);
  if (root < 0) {
    *why = std::string("/ cannot be opened: ") + std::strerror(errno);
    return false;
  }
  folders.push_back({root, "/", {}});
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (folders.size() > 1) {
        close(folders.back().fd);
        folders.pop_back();
      }
      continue;
    }
    const std::string at = Join(folders.back().path, name);
    const int fd = openat(folders.back().fd, name.c_str(), kFolderFlags);
    if (fd < 0) {
      // O_NOFOLLOW with O_DIRECTORY refuses a link with ELOOP (or ENOTDIR on some systems).
      struct stat st;
      const bool link = errno == ELOOP ||
                        (fstatat(folders.back().fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISLNK(st.st_mode));
      *why = link               ? at + " is a symbolic link"
             : errno == ENOTDIR ? at + " is not a folder"
                                : at + " cannot be opened: " + std::strerror(errno);
      return false;
    }
    folders.push_back({fd, at, {}});
  }
  for (HeldFolder& folder : folders) {
    if (fstat(folder.fd, &folder.st) != 0) {
      *why = folder.path + " cannot be examined: " + std::strerror(errno);
      return false;
    }
  }
  return true;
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

}  // namespace

CBackupFolder::~CBackupFolder() {
  if (m_fd >= 0) close(m_fd);
}

bool CBackupFolder::Open(const std::string& path, uid_t user, std::string* why) {
  const std::string absolute = AbsolutePath(path);
  if (absolute.empty()) {
    *why = "the working folder cannot be found: " + std::string(std::strerror(errno));
    return false;
  }
  CFolderChain chain;
  if (!OpenChain(absolute, &chain, why)) return false;
  *why = Refusal(chain.folders(), user);
  if (!why->empty()) return false;
  m_identity = chain.folders().back().st;
  m_fd = chain.TakeLast();
  return true;
}
