#include "cli/tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <utility>

const char kSkippedLink[] = "symbolic link";
const char kSkippedSpecial[] = "not a regular file";
const char kSkippedOtherDevice[] = "other file system";
const char kSkippedExcluded[] = "backup folder";

namespace {

using FileId = std::pair<dev_t, ino_t>;

struct Name {
  std::string name;
  unsigned char type;  // DT_*
  ino_t inode;
};

class CWalk {
 public:
  CWalk(bool oneFileSystem, const std::string& excluded, CWalkSink* sink)
      : m_oneFileSystem(oneFileSystem), m_sink(sink) {
    struct stat st;
    if (!excluded.empty() && stat(excluded.c_str(), &st) == 0) {
      m_excluded = FileId(st.st_dev, st.st_ino);
      m_hasExcluded = true;
    }
  }

  void Operand(const std::string& operand) {
    struct stat st;
    if (lstat(operand.c_str(), &st) != 0) {
      m_sink->Unreadable(operand, "file");
      return;
    }
    m_device = st.st_dev;
    const std::string base = operand.substr(operand.find_last_of('/') + 1);
    Entry(AT_FDCWD, operand, operand, base.empty() ? operand : base, st);
  }

 private:
  // One entry already lstat'ed; `name` is what opens it from `parent`.
  void Entry(int parent, const std::string& name, const std::string& path,
             const std::string& relative, const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return m_sink->Skipped(path, kSkippedLink);
    if (m_oneFileSystem && st.st_dev != m_device) {
      return m_sink->Skipped(path, kSkippedOtherDevice);
    }
    if (S_ISDIR(st.st_mode)) return Folder(parent, name, path, relative, st);
    if (!S_ISREG(st.st_mode)) return m_sink->Skipped(path, kSkippedSpecial);
    if (!m_seen.insert(FileId(st.st_dev, st.st_ino)).second) return;
    m_sink->File({path, relative});
  }

  void Folder(int parent, const std::string& name, const std::string& path,
              const std::string& relative, const struct stat& st) {
    const FileId id(st.st_dev, st.st_ino);
    if (m_hasExcluded && id == m_excluded) return m_sink->Skipped(path, kSkippedExcluded);
    if (!m_seen.insert(id).second) return;
    // O_NOFOLLOW: a folder swapped for a link since the lstat is not entered.
    const int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : fdopendir(fd);
    if (dir == nullptr) {
      if (fd >= 0) close(fd);
      m_sink->Unreadable(path, "folder");
      return;
    }
    m_sink->EnterFolder(path);
    std::vector<Name> names;
    while (dirent* e = readdir(dir)) {
      const std::string entry = e->d_name;
      if (entry != "." && entry != "..") names.push_back({entry, e->d_type, e->d_ino});
    }
    std::sort(names.begin(), names.end(),
              [](const Name& a, const Name& b) { return a.name < b.name; });
    // "dir/" and "/" name their entries without a doubled separator.
    const std::string prefix = (!path.empty() && path.back() == '/') ? path : path + "/";
    // The operand itself (relative == its base name) gives its entries bare names.
    const bool isOperand = parent == AT_FDCWD;
    for (const Name& entry : names) {
      if (m_sink->ShouldStop()) break;
      const std::string childPath = prefix + entry.name;
      const std::string childRelative = isOperand ? entry.name : relative + "/" + entry.name;
      // What the folder listing already tells needs no stat of its own: a plain file in a
      // folder is on the folder's file system, and its inode number is the listing's.
      switch (entry.type) {
        case DT_REG:
          if (m_seen.insert(FileId(st.st_dev, entry.inode)).second) {
            m_sink->File({childPath, childRelative});
          }
          continue;
        case DT_LNK:
          m_sink->Skipped(childPath, kSkippedLink);
          continue;
        case DT_FIFO:
        case DT_SOCK:
        case DT_CHR:
        case DT_BLK:
          m_sink->Skipped(childPath, kSkippedSpecial);
          continue;
        default:
          break;  // a folder, or a file system that does not say
      }
      struct stat child;
      if (fstatat(dirfd(dir), entry.name.c_str(), &child, AT_SYMLINK_NOFOLLOW) != 0) {
        m_sink->Unreadable(childPath, "file");
        continue;
      }
      Entry(dirfd(dir), entry.name, childPath, childRelative, child);
    }
    closedir(dir);
  }

  bool m_oneFileSystem;
  CWalkSink* m_sink;
  dev_t m_device = 0;
  std::set<FileId> m_seen;
  FileId m_excluded;
  bool m_hasExcluded = false;
};

}  // namespace

void WalkOperands(const std::vector<std::string>& operands, bool oneFileSystem,
                  const std::string& excluded, CWalkSink* sink) {
  CWalk walk(oneFileSystem, excluded, sink);
  for (const std::string& operand : operands) {
    if (sink->ShouldStop()) break;
    walk.Operand(operand);
  }
}
