#include "cli/walk_pool.h"

#include <utility>

CWalkPool::CWalkPool(size_t filesWaitingLimit, bool workersList, size_t threads)
    : m_filesWaitingLimit(filesWaitingLimit), m_workersList(workersList) {
  for (size_t i = 0; i < threads; ++i) m_stacks.emplace_back(new Stack);
}

void CWalkPool::AddFiles(FileBatch batch) {
  if (batch.empty()) return;
  std::lock_guard<std::mutex> hold(m_lock);
  m_files.push_back(std::move(batch));
  m_batchesWaiting = m_files.size();
  m_workerWakes.notify_one();
}

void CWalkPool::AddFolders(size_t slot, std::vector<FolderTask> folders) {
  if (folders.empty()) return;
  m_unlisted += folders.size();
  Stack& stack = *m_stacks[slot];
  {
    std::lock_guard<std::mutex> hold(stack.lock);
    for (size_t i = folders.size(); i-- > 0;) stack.folders.push_back(std::move(folders[i]));
    stack.count = stack.folders.size();
  }
  // A worker that found nothing counted itself hungry before it looked at the stacks: it
  // either saw these folders or is told of them here, under the lock it waits with.
  const size_t hungry = m_hungry;
  if (hungry != 0) {
    std::lock_guard<std::mutex> hold(m_lock);
    // One waiting worker for each folder, not all of them for every listing.
    for (size_t i = 0; i < folders.size() && i < hungry; ++i) m_workerWakes.notify_one();
  }
}

bool CWalkPool::AnyFolder() const {
  for (const std::unique_ptr<Stack>& stack : m_stacks) {
    if (stack->count != 0) return true;
  }
  return false;
}

bool CWalkPool::TakeFolder(size_t slot, FolderTask* folder) {
  Stack& own = *m_stacks[slot];
  if (own.count != 0) {
    std::lock_guard<std::mutex> hold(own.lock);
    if (!own.folders.empty()) {
      *folder = std::move(own.folders.back());
      own.folders.pop_back();
      own.count = own.folders.size();
      return true;
    }
  }
  for (;;) {
    Stack* fullest = nullptr;
    size_t most = 0;
    for (const std::unique_ptr<Stack>& stack : m_stacks) {
      const size_t count = stack->count;
      if (count > most) {
        most = count;
        fullest = stack.get();
      }
    }
    if (fullest == nullptr) return false;
    std::lock_guard<std::mutex> hold(fullest->lock);
    if (fullest->folders.empty()) continue;  // taken meanwhile: look again
    *folder = std::move(fullest->folders.front());
    fullest->folders.pop_front();
    fullest->count = fullest->folders.size();
    return true;
  }
}

void CWalkPool::Listed() {
  // The last folder listed: the workers waiting may leave.
  if (--m_unlisted == 0) {
    std::lock_guard<std::mutex> hold(m_lock);
    WakeAll();
  }
}

bool CWalkPool::TakeFiles(FileBatch* files) {
  if (m_files.empty()) return false;
  *files = std::move(m_files.front());
  m_files.pop_front();
  m_batchesWaiting = m_files.size();
  // Room again below the limit: the walk may go on.
  if (m_files.size() + 1 == m_filesWaitingLimit) m_walkWakes.notify_one();
  if (Over()) WakeAll();  // the last files: nobody else has anything left to wait for
  return true;
}

bool CWalkPool::NextFolder(size_t slot, FolderTask* folder, FileBatch* files, bool listed) {
  std::unique_lock<std::mutex> hold(m_lock);
  // The batch goes to the workers before the folder it came from counts as listed, so that
  // no worker takes the scan for over while this thread still holds files.
  if (!files->empty() && !WalkMayGo()) {
    m_files.push_back(std::move(*files));
    m_batchesWaiting = m_files.size();
    *files = FileBatch();
    m_workerWakes.notify_one();
  }
  if (listed && --m_unlisted == 0) WakeAll();
  m_walkWakes.wait(hold, [&] { return Over() || WalkMayGo(); });
  if (m_stopped) return false;
  return TakeFolder(slot, folder);
}

CWalkPool::Work CWalkPool::NextWork(size_t slot, FileBatch* files, FolderTask* folder,
                                    bool listed) {
  if (listed) Listed();
  if (m_stopped) return kNone;
  if (!files->empty()) {
    if (files->size() < kWalkBatchSize && m_workersList && TakeFolder(slot, folder)) {
      return kFolder;
    }
    return kFiles;
  }
  for (;;) {
    // Waiting files before any folder: the files found wait in memory, the folders not yet
    // listed do not.
    if (m_batchesWaiting == 0 && m_workersList && TakeFolder(slot, folder)) return kFolder;
    std::unique_lock<std::mutex> hold(m_lock);
    if (TakeFiles(files)) return kFiles;
    if (Over()) {
      WakeAll();
      return kNone;
    }
    ++m_hungry;
    m_workerWakes.wait(hold, [&] { return Over() || WorkerMayGo(); });
    --m_hungry;
    if (m_stopped) return kNone;
    if (TakeFiles(files)) return kFiles;
  }
}

void CWalkPool::Stop() {
  // The folders left are let go now, so that their threads close them before they leave.
  std::vector<std::deque<FolderTask>> left(m_stacks.size());
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_stopped = true;
    WakeAll();
  }
  for (size_t i = 0; i < m_stacks.size(); ++i) {
    std::lock_guard<std::mutex> hold(m_stacks[i]->lock);
    left[i].swap(m_stacks[i]->folders);
    m_stacks[i]->count = 0;
  }
}

void CWalkPool::WakeAll() {
  m_walkWakes.notify_all();
  m_workerWakes.notify_all();
}
