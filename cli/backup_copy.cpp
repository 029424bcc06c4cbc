#include "cli/backup_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "cli/plain_path.h"
#include "platform/native/noted_calls.h"

namespace {

// The names of `relative`, folders first; false when one is "." or "..", which would lead
// out of the place the copy belongs in.
bool SplitNames(const std::string& relative, std::vector<std::string>* names) {
  *names = NamesOf(relative);
  for (const std::string& name : *names) {
    if (name == "." || name == "..") return false;
  }
  return !names->empty();
}

// The folders on the way to the copy, opened in turn below the backup folder and closed
// together.
class CFoldersOnTheWay {
 public:
  CFoldersOnTheWay(int backupFolder, const BackupCalls& calls)
      : m_calls(calls), m_folders{backupFolder} {}
  ~CFoldersOnTheWay() {
    for (size_t i = 1; i < m_folders.size(); ++i) m_calls.close(m_folders[i]);
  }
  CFoldersOnTheWay(const CFoldersOnTheWay&) = delete;
  CFoldersOnTheWay& operator=(const CFoldersOnTheWay&) = delete;

  int last() const { return m_folders.back(); }

  // Makes the folder `name` below the last one, unless it is there, and opens it; a link
  // there is not followed.
  bool Enter(const std::string& name) {
    if (m_calls.makeFolder(last(), name.c_str(), 0755) != 0 && errno != EEXIST) return false;
    const int fd =
        m_calls.open(last(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) return false;
    m_folders.push_back(fd);
    return true;
  }

  // Every folder from the copy's own up to the backup folder: each holds the name of the
  // copy or of a folder below it, which this backup or another thread's may have just made.
  bool Sync() const {
    for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder) {
      if (m_calls.sync(*folder) != 0) return false;
    }
    return true;
  }

 private:
  const BackupCalls& m_calls;
  std::vector<int> m_folders;  // the backup folder first, not closed here
};

// The copy's file, new: nothing there is ever overwritten, and a link there is not followed.
// A name taken gives the next free one (cli/backup_names.h); *name becomes the one made.
int CreateCopy(int folder, std::string* name, const BackupCalls& calls) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  const std::string wanted = *name;
  for (unsigned taken = 0; taken <= kMostTakenBackupNames; ++taken) {
    *name = taken == 0 ? wanted : wanted + "." + std::to_string(taken);
    const int fd = calls.open(folder, name->c_str(), kFlags, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int fd, const char* data, size_t length, const BackupCalls& calls) {
  while (length > 0) {
    const ssize_t written = calls.write(fd, data, length);
    if (written <= 0) return false;
    data += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

bool CopyContent(int source, int target, const BackupCalls& calls) {
  std::vector<char> buffer(1 << 16);
  off_t offset = 0;
  for (;;) {
    const ssize_t got = pread(source, buffer.data(), buffer.size(), offset);
    if (got < 0) return false;
    if (got == 0) return true;
    if (!WriteAll(target, buffer.data(), static_cast<size_t>(got), calls)) return false;
    offset += got;
  }
}

}  // namespace

const BackupCalls& SystemBackupCalls() {
  // Each notes itself in the file operation log that the crash-state tests install.
  static const BackupCalls calls = {NotedMkdirat, NotedOpenat, NotedWrite,
                                    NotedFsync,   close,       NotedUnlinkat};
  return calls;
}

bool BackupCopy(int source, int backupFolder, const std::string& relative,
                const BackupCalls& calls) {
  struct stat st;
  std::vector<std::string> names;
  if (fstat(source, &st) != 0 || !SplitNames(relative, &names)) return false;
  CFoldersOnTheWay folders(backupFolder, calls);
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    if (!folders.Enter(names[i])) return false;
  }
  std::string name = names.back();
  const int fd = CreateCopy(folders.last(), &name, calls);
  if (fd < 0) return false;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  bool copied = CopyContent(source, fd, calls) && futimens(fd, times) == 0 &&
                fchmod(fd, st.st_mode & 0777) == 0 && calls.sync(fd) == 0;
  if (calls.close(fd) != 0) copied = false;
  // The copy can be found after a crash only once its name and the names of the folders on
  // its way are on the disk too: all of that before the original is first written.
  copied = copied && folders.Sync();
  if (!copied) calls.remove(folders.last(), name.c_str());
  return copied;
}
