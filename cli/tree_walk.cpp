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
    m_sink->File({path, relative, st.st_size});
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
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
      const std::string entry = e->d_name;
      if (entry != "." && entry != "..") names.push_back(entry);
    }
    std::sort(names.begin(), names.end());
    // "dir/" and "/" name their entries without a doubled separator.
    const std::string prefix = (!path.empty() && path.back() == '/') ? path : path + "/";
    // The operand itself (relative == its base name) gives its entries bare names.
    const bool isOperand = parent == AT_FDCWD;
    for (const std::string& entry : names) {
      if (m_sink->ShouldStop()) break;
      const std::string childPath = prefix + entry;
      const std::string childRelative = isOperand ? entry : relative + "/" + entry;
      struct stat child;
      if (fstatat(dirfd(dir), entry.c_str(), &child, AT_SYMLINK_NOFOLLOW) != 0) {
        m_sink->Unreadable(childPath, "file");
        continue;
      }
      Entry(dirfd(dir), entry, childPath, childRelative, child);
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
