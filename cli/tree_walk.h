// The walk over the scanner's operands: every operand that is a folder is walked below it
// (the entries of a folder in name order); only regular files reach the pool's batches.
// Symbolic links are never followed, FIFOs, sockets and devices never opened, and a file or
// folder met twice (a path given twice, a hard link, a folder mounted twice) is examined
// once. Each folder is listed by whichever thread takes it from the pool.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cli/excluded_paths.h"
#include "cli/skip_reasons.h"
#include "cli/walk_items.h"
#include "cli/walk_pool.h"

// What the walk tells besides files; called from every thread that lists folders.
class CWalkSink {
 public:
  virtual ~CWalkSink() = default;
  virtual void EnterFolder(const std::string& path) = 0;
  virtual void Skipped(const std::string& path, const char* reason) = 0;
  // `what`: "file" or "folder".
  virtual void Unreadable(const std::string& path, const char* what) = 0;
  // An operand that cannot be reached.
  virtual void Error(const std::string& path, const std::string& message) = 0;
  // Asked before every entry; true ends the walk there.
  virtual bool ShouldStop() = 0;
};

// Reasons given to Skipped: cli/skip_reasons.h.

class CTreeWalk {
 public:
  // With oneFileSystem, no entry on another file system than its operand's is examined or
  // entered. The folder `backup` (when not null: as fstat saw it) is never entered: the
  // backups that the scan itself writes are not scanned. Nor is any path of `excluded`
  // (which outlives the walk), each named once as skipped. Each file of a listing keeps the
  // folder it was found in (see WalkFile::folder).
  CTreeWalk(bool oneFileSystem, const struct stat* backup, CExcludedPaths* excluded,
            CWalkSink* sink, CWalkPool* pool);

  // Every operand in turn: a file goes into a batch, a folder becomes a folder to list (of
  // the pool's slot 0).
  void AddOperands(const std::vector<std::string>& operands);

  // Lists one folder taken from the pool: its files are added to the calling thread's batch
  // `files` (handed to the pool whenever it is full; the pool takes the rest when the thread
  // next asks it for work), the folders in it become folders to list of the thread's `slot`
  // of the pool, the rest is told to the sink. The thread has entered its descriptor table.
  void ListFolder(const FolderTask& folder, size_t slot, FileBatch* files);

  // For a file of a listing, once it is open: true the first time it is met. Only a file
  // with more than one link can be met again below folders met once, unless it was also
  // given as an operand; so only such files are remembered, not every file of a volume.
  bool FirstMeetingOf(const struct stat& st);

 private:
  using FileId = std::pair<dev_t, ino_t>;
  // Every bit of both numbers reaches every bit of the mix, so that its top bits can pick
  // the part of the set and its low bits the bucket.
  static uint64_t Mix(const FileId& id) {
    uint64_t h = static_cast<uint64_t>(id.first) * 0x9E3779B97F4A7C15ull + id.second;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return h ^ (h >> 31);
  }
  struct FileIdHash {
    size_t operator()(const FileId& id) const { return static_cast<size_t>(Mix(id)); }
  };
  struct Found {
    size_t slot;       // the listing thread's in the pool
    FileBatch* files;  // the thread's batch being filled
    std::vector<FolderTask> folders;
  };

  // One entry already lstat'ed; path[nameAt...] is what opens it from `parent`.
  void Entry(const std::shared_ptr<const COpenFolder>& parent, std::string path, size_t nameAt,
             size_t relativeAt, dev_t device, const struct stat& st, Found* found);
  // `folder` (null for an operand) and `nameAt` as in WalkFile.
  void AddFile(std::string path, size_t relativeAt, bool metOnce,
               const std::shared_ptr<const COpenFolder>& folder, size_t nameAt, Found* found);
  void Hand(Found* found);
  // True the first time a file or folder is met.
  bool FirstMeeting(const FileId& id);
  // Tells the sink that `path` is left out, naming each excluded path (`key`) once.
  void Excluded(const std::string& path, const std::string& key, const char* reason);

  const bool m_oneFileSystem;
  CExcludedPaths* const m_excludedPaths;
  std::mutex m_mentionedLock;
  std::unordered_set<std::string> m_mentioned;  // excluded paths named so far
  CWalkSink* const m_sink;
  CWalkPool* const m_pool;
  FileId m_excluded;
  bool m_hasExcluded = false;
  // Split by hash, each part with its lock, so that threads listing at once seldom meet.
  static constexpr size_t kSeenParts = 64;
  struct SeenPart {
    std::mutex lock;
    std::unordered_set<FileId, FileIdHash> ids;
  };
  SeenPart m_seen[kSeenParts];
  bool m_fileOperands = false;  // set before any listing, read only afterwards
};
