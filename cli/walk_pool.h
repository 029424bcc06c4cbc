// The work of one scan, shared by its threads: batches of files to examine and folders to
// list. Each thread has a slot of its own, with a lock of its own, for the batches and the
// folders it found: it examines its newest batch first and lists the last folder it found
// first, so it goes depth first, holds few folders open, finds what it listed still in its
// core's caches, and opens folders from folders it opened itself (see CDescriptorTable). A
// thread whose slot is empty takes the oldest batch, else the oldest folder, of the fullest
// slot: the top of a large part of the tree. The pool's own lock is taken only to wait and
// at the end, so threads seldom wait for each other. Waiting batches go before any folder,
// so that the files found and not yet examined stay few.
//
// The walk's own thread (one worker) lists folders only, and waits while enough batches
// wait for the worker, so a huge tree never sits in memory; the worker takes them in the
// order they were found.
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
  // `threads`: the threads, each with a slot below it.
  CWalkPool(size_t filesWaitingLimit, bool workersList, size_t threads);

  // Files and folders found by the thread in `slot`; folders in the order they are to be
  // listed.
  void AddFiles(size_t slot, FileBatch batch);
  void AddFolders(size_t slot, std::vector<FolderTask> folders);

  // A listing thread fills a batch of its own across folders (see CTreeWalk::ListFolder);
  // `listed` says that it has just listed the folder it took last.

  // For the walk's thread, whose slot is 0: the next folder to list; false when the scan is
  // over. The thread's batch `files` goes to the workers before the thread would wait.
  bool NextFolder(FolderTask* folder, FileBatch* files, bool listed);

  enum Work { kNone, kFiles, kFolder };
  // For a worker: kFolder, a folder to list while its batch `files` is not full; else
  // kFiles, its own batch, or when that is empty one from the pool, to examine; kNone when
  // the scan is over.
  Work NextWork(size_t slot, FileBatch* files, FolderTask* folder, bool listed);

  // Nothing more is handed out; the threads end their current work and leave.
  void Stop();

 private:
  struct Slot {
    std::mutex lock;
    std::deque<FileBatch> batches;   // the newest at the back
    std::deque<FolderTask> folders;  // the next to list at the back
    // The sizes, for others to read without the lock.
    std::atomic<size_t> batchCount{0};
    std::atomic<size_t> folderCount{0};
  };

  // What the threads wait for; read under m_lock when a wait depends on it.
  bool Over() const { return m_stopped || (m_unlisted == 0 && m_batches == 0); }
  bool WalkMayGo() const { return m_slots[0]->folderCount != 0 && m_batches < m_filesWaitingLimit; }
  bool WorkerMayGo() const { return m_batches != 0 || (m_workersList && AnyFolder()); }

  bool AnyFolder() const;
  // Its own slot's newest batch, else the oldest of the fullest slot; false when none.
  bool TakeFiles(size_t slot, FileBatch* files);
  // Its own slot's newest folder, else the oldest of the fullest slot; false when none.
  bool TakeFolder(size_t slot, FolderTask* folder);
  void Listed();
  void WakeAll();
  // Wakes up to `count` waiting workers, after work was added.
  void WakeHungry(size_t count);

  const size_t m_filesWaitingLimit;
  const bool m_workersList;
  std::vector<std::unique_ptr<Slot>> m_slots;
  // Folders found and not yet listed to the end, in slots or being listed: more work may
  // come of them.
  std::atomic<size_t> m_unlisted{0};
  std::atomic<size_t> m_batches{0};  // batches waiting in the slots
  std::atomic<size_t> m_hungry{0};   // workers waiting for work
  std::atomic<bool> m_stopped{false};
  std::mutex m_lock;
  std::condition_variable m_walkWakes;
  std::condition_variable m_workerWakes;
};
