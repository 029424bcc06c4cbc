#include "cli/tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/reporter.h"

namespace {

struct Name {
  std::string name;
  unsigned char type;  // DT_*
  ino_t inode;
};

// Every entry but "." and ".."; false when the listing failed part way.
bool ReadNames(int fd, std::vector<Name>* names) {
  alignas(dirent64) char buffer[32768];
  for (;;) {
    const ssize_t got = getdents64(fd, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) return false;
    for (ssize_t at = 0; at < got;) {
      const dirent64* e = reinterpret_cast<const dirent64*>(buffer + at);
      if (e->d_reclen == 0) return false;
      at += e->d_reclen;
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
        names->push_back({e->d_name, e->d_type, e->d_ino});
      }
    }
  }
}

}  // namespace

CTreeWalk::CTreeWalk(bool oneFileSystem, const struct stat* backup, CExcludedPaths* excluded,
                     CWalkSink* sink, CWalkPool* pool)
    : m_oneFileSystem(oneFileSystem), m_excludedPaths(excluded), m_sink(sink), m_pool(pool) {
  if (backup != nullptr) {
    m_excluded = FileId(backup->st_dev, backup->st_ino);
    m_hasExcluded = true;
  }
}

void CTreeWalk::Excluded(const std::string& path, const std::string& key, const char* reason) {
  {
    // The backup folder is one, whether its path or its identity is met.
    const std::string once = reason == kSkippedBackupFolder ? std::string(reason) : key;
    std::lock_guard<std::mutex> hold(m_mentionedLock);
    if (!m_mentioned.insert(once).second) return;
  }
  m_sink->Skipped(path, reason);
}

void CTreeWalk::AddOperands(const std::vector<std::string>& operands) {
  FileBatch files;
  Found found{0, &files, {}};
  for (const std::string& operand : operands) {
    if (m_sink->ShouldStop()) return;
    std::string key;
    if (const char* reason = m_excludedPaths->TakeOperand(operand, &key)) {
      Excluded(operand, key, reason);
      continue;
    }
    struct stat st;
    if (lstat(operand.c_str(), &st) != 0) {
      m_sink->Error(operand,
                    errno == ENOENT || errno == ENOTDIR ? kNoSuchPath : std::strerror(errno));
      continue;
    }
    // A file given by itself is known below the operand by its name.
    size_t nameStart = operand.find_last_of('/') + 1;
    if (nameStart == operand.size()) nameStart = 0;
    Entry(nullptr, operand, 0, nameStart, st.st_dev, st, &found);
  }
  Hand(&found);
  m_pool->AddFiles(0, std::move(files));
}

bool CTreeWalk::FirstMeeting(const FileId& id) {
  SeenPart& part = m_seen[(Mix(id) >> 32) % kSeenParts];
  std::lock_guard<std::mutex> hold(part.lock);
  return part.ids.insert(id).second;
}

bool CTreeWalk::FirstMeetingOf(const struct stat& st) {
  if (st.st_nlink <= 1 && !m_fileOperands) return true;
  return FirstMeeting(FileId(st.st_dev, st.st_ino));
}

void CTreeWalk::AddFile(std::string path, size_t relativeAt, bool metOnce,
                        const std::shared_ptr<const COpenFolder>& folder, size_t nameAt,
                        Found* found) {
  found->files->push_back({std::move(path), relativeAt, metOnce, folder, folder ? nameAt : 0});
  if (found->files->size() < kWalkBatchSize) return;
  m_pool->AddFiles(found->slot, std::move(*found->files));
  *found->files = FileBatch();
}

void CTreeWalk::Hand(Found* found) { m_pool->AddFolders(found->slot, std::move(found->folders)); }

void CTreeWalk::Entry(const std::shared_ptr<const COpenFolder>& parent, std::string path,
                      size_t nameAt, size_t relativeAt, dev_t device, const struct stat& st,
                      Found* found) {
  if (S_ISLNK(st.st_mode)) return m_sink->Skipped(path, kSkippedLink);
  if (m_oneFileSystem && st.st_dev != device) return m_sink->Skipped(path, kSkippedOtherDevice);
  if (S_ISDIR(st.st_mode)) {
    found->folders.push_back({parent, std::move(path), nameAt, relativeAt, device});
    return;
  }
  if (!S_ISREG(st.st_mode)) return m_sink->Skipped(path, kSkippedSpecial);
  // An operand is remembered now, so that the same file met in a listing is known; a file
  // of a listing is asked about once it is open.
  if (parent) return AddFile(std::move(path), relativeAt, false, parent, nameAt, found);
  m_fileOperands = true;
  if (FirstMeeting(FileId(st.st_dev, st.st_ino))) {
    AddFile(std::move(path), relativeAt, true, nullptr, 0, found);
  }
}

void CTreeWalk::ListFolder(const FolderTask& folder, size_t slot, FileBatch* files) {
  // O_NOFOLLOW: a folder swapped for a link since it was listed is not entered.
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  const int fd =
      folder.parent ? folder.parent->OpenBelow(folder.Name(), kFlags) : open(folder.Name(), kFlags);
  if (fd < 0) {
    if (errno == ELOOP) return m_sink->Skipped(folder.path, kSkippedLink);
    // A thread that stopped has taken its folders with it.
    if (m_sink->ShouldStop()) return;
    return m_sink->Unreadable(folder.path, "folder");
  }
  const std::shared_ptr<const COpenFolder> self =
      std::make_shared<const COpenFolder>(fd, CDescriptorTable::Current());
  struct stat st;
  if (fstat(fd, &st) != 0) return m_sink->Unreadable(folder.path, "folder");
  if (m_oneFileSystem && st.st_dev != folder.device) {
    return m_sink->Skipped(folder.path, kSkippedOtherDevice);
  }
  const FileId id(st.st_dev, st.st_ino);
  if (m_hasExcluded && id == m_excluded) {
    return Excluded(folder.path, std::string(), kSkippedBackupFolder);
  }
  if (!FirstMeeting(id)) return;

  m_sink->EnterFolder(folder.path);
  std::vector<Name> names;
  const bool complete = ReadNames(fd, &names);
  std::sort(names.begin(), names.end(),
            [](const Name& a, const Name& b) { return a.name < b.name; });
  // "dir/" and "/" name their entries without a doubled separator.
  const std::string& path = folder.path;
  const std::string prefix = (!path.empty() && path.back() == '/') ? path : path + "/";
  // The operand itself gives its entries bare relative names.
  const size_t relativeAt = folder.parent ? folder.relativeAt : prefix.size();
  Found found{slot, files, {}};
  for (const Name& entry : names) {
    if (m_sink->ShouldStop()) return;
    std::string childPath = prefix + entry.name;
    std::string key;
    if (const char* reason = m_excludedPaths->Match(childPath, &key)) {
      Excluded(childPath, key, reason);
      continue;
    }
    // What the listing already tells needs no stat of its own: a plain file is looked at
    // once it is open, a folder when its turn comes.
    switch (entry.type) {
      case DT_REG:
        AddFile(std::move(childPath), relativeAt, false, self, prefix.size(), &found);
        continue;
      case DT_DIR:
        // Its file system is only known once it is opened (it may be a mount point), and
        // with oneFileSystem another one is not to be opened at all: that case is stat'ed.
        if (m_oneFileSystem) break;
        found.folders.push_back(
            {self, std::move(childPath), prefix.size(), relativeAt, folder.device});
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
        break;  // a file system that does not say
    }
    struct stat child;
    if (fstatat(fd, entry.name.c_str(), &child, AT_SYMLINK_NOFOLLOW) != 0) {
      m_sink->Unreadable(childPath, "file");
      continue;
    }
    Entry(self, std::move(childPath), prefix.size(), relativeAt, folder.device, child, &found);
  }
  if (!complete) m_sink->Unreadable(folder.path, "folder");
  Hand(&found);
}
