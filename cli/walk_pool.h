// The work of one scan, shared by its threads: batches of files to examine (first come,
// first served) and folders to list. Each listing thread has a stack of folders of its own,
// with a lock of its own: it lists the last it found first, so it goes depth first and holds
// few folders open, and it opens them from folders it opened itself (see CDescriptorTable);
// a thread whose stack is empty takes the oldest folder of the fullest stack, the top of a
// large part of the tree. The pool's own lock is taken only for batches, for waiting and for
// the end, so threads listing at once seldom wait for each other. The walk's own thread
// lists folders only, and waits while enough files wait for the workers, so a huge tree
// never sits in memory; workers, when the pool allows it, list folders too: they fill a
// batch of their own across folders, and with an empty one take waiting files before any
// folder.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "cli/walk_items.h"

class CWalkPool {
 public:
  // `filesWaitingLimit`: batches that may wait before the walk's thread stops listing.
  // `threads`: the listing threads, each with a slot below it.
  CWalkPool(size_t filesWaitingLimit, bool workersList, size_t threads);

  void AddFiles(FileBatch batch);
  // Folders found by the thread in `slot`, in the order they are to be listed.
  void AddFolders(size_t slot, std::vector<FolderTask> folders);

  // A listing thread fills a batch of its own across folders (see CTreeWalk::ListFolder);
  // `listed` says that it has just listed the folder it took last.

  // For the walk's thread: the next folder to list; false when the scan is over. The
  // thread's batch `files` goes to the workers before the thread would wait.
  bool NextFolder(size_t slot, FolderTask* folder, FileBatch* files, bool listed);

  enum Work { kNone, kFiles, kFolder };
  // For a worker: kFolder, a folder to list while its batch `files` is not full; else
  // kFiles, its own batch, or when that is empty one from the pool, to examine; kNone when
  // the scan is over.
  Work NextWork(size_t slot, FileBatch* files, FolderTask* folder, bool listed);

  // Nothing more is handed out; the threads end their current work and leave.
  void Stop();

 private:
  struct Stack {
    std::mutex lock;
    std::deque<FolderTask> folders;  // the next to list at the back
    std::atomic<size_t> count{0};    // of folders, for others to read without the lock
  };

  // The rest under m_lock.
  bool Over() const { return m_stopped || (m_unlisted == 0 && m_files.empty()); }
  bool WalkMayGo() const { return m_stacks[0]->count != 0 && m_files.size() < m_filesWaitingLimit; }
  bool WorkerMayGo() const { return !m_files.empty() || (m_workersList && AnyFolder()); }
  bool TakeFiles(FileBatch* files);

  bool AnyFolder() const;
  // Its own stack's newest folder, else the oldest of the fullest stack; false when none.
  bool TakeFolder(size_t slot, FolderTask* folder);
  void Listed();
  void WakeAll();

  const size_t m_filesWaitingLimit;
  const bool m_workersList;
  std::vector<std::unique_ptr<Stack>> m_stacks;  // by slot
  // Folders found and not yet listed to the end, in stacks or being listed: more work may
  // come of them.
  std::atomic<size_t> m_unlisted{0};
  std::atomic<size_t> m_hungry{0};  // workers waiting for work
  std::atomic<bool> m_stopped{false};
  std::mutex m_lock;
  std::condition_variable m_walkWakes;
  std::condition_variable m_workerWakes;
  std::deque<FileBatch> m_files;
  std::atomic<size_t> m_batchesWaiting{0};  // m_files.size(), for a look without the lock
};
