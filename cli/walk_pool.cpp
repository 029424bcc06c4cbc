#include "cli/walk_pool.h"

#include <utility>

CWalkPool::CWalkPool(size_t filesWaitingLimit, bool workersList, size_t threads)
    : m_filesWaitingLimit(filesWaitingLimit), m_workersList(workersList), m_folders(threads) {}

void CWalkPool::AddFiles(FileBatch batch) {
  if (batch.empty()) return;
  std::lock_guard<std::mutex> hold(m_lock);
  m_files.push_back(std::move(batch));
  m_workerWakes.notify_one();
}

void CWalkPool::AddFolders(size_t slot, std::vector<FolderTask> folders) {
  if (folders.empty()) return;
  std::lock_guard<std::mutex> hold(m_lock);
  std::deque<FolderTask>& stack = m_folders[slot];
  for (size_t i = folders.size(); i-- > 0;) stack.push_back(std::move(folders[i]));
  m_folderCount += folders.size();
  m_walkWakes.notify_one();
  // One waiting worker for each folder, not all of them for every listing.
  if (m_workersList) {
    for (size_t i = 0; i < folders.size() && i < m_workersWaiting; ++i) m_workerWakes.notify_one();
  }
}

void CWalkPool::TakeFolder(size_t slot, FolderTask* folder) {
  std::deque<FolderTask>& own = m_folders[slot];
  if (!own.empty()) {
    *folder = std::move(own.back());
    own.pop_back();
  } else {
    size_t fullest = 0;
    for (size_t i = 1; i < m_folders.size(); ++i) {
      if (m_folders[i].size() > m_folders[fullest].size()) fullest = i;
    }
    *folder = std::move(m_folders[fullest].front());
    m_folders[fullest].pop_front();
  }
  --m_folderCount;
  ++m_listing;
}

bool CWalkPool::NextFolder(size_t slot, FolderTask* folder, FileBatch* files, bool listed) {
  std::unique_lock<std::mutex> hold(m_lock);
  if (listed) --m_listing;
  if (!files->empty() && !WalkMayGo()) {
    m_files.push_back(std::move(*files));
    *files = FileBatch();
    m_workerWakes.notify_one();
  }
  if (Over()) WakeAll();
  m_walkWakes.wait(hold, [&] { return Over() || WalkMayGo(); });
  if (m_stopped || m_folderCount == 0) return false;
  TakeFolder(slot, folder);
  return true;
}

CWalkPool::Work CWalkPool::NextWork(size_t slot, FileBatch* files, FolderTask* folder,
                                    bool listed) {
  std::unique_lock<std::mutex> hold(m_lock);
  if (listed) --m_listing;
  if (m_stopped) return kNone;
  if (!files->empty()) {
    if (files->size() < kWalkBatchSize && m_workersList && m_folderCount != 0) {
      TakeFolder(slot, folder);
      return kFolder;
    }
    if (Over()) WakeAll();  // the others may leave; this thread examines what it holds
    return kFiles;
  }
  if (Over()) WakeAll();
  ++m_workersWaiting;
  m_workerWakes.wait(hold, [&] { return Over() || WorkerMayGo(); });
  --m_workersWaiting;
  if (m_stopped) return kNone;
  if (!m_files.empty()) {
    *files = std::move(m_files.front());
    m_files.pop_front();
    // Room again below the limit: the walk may go on.
    if (m_files.size() + 1 == m_filesWaitingLimit) m_walkWakes.notify_one();
    if (Over()) WakeAll();  // the last files: nobody else has anything left to wait for
    return kFiles;
  }
  if (m_workersList && m_folderCount != 0) {
    TakeFolder(slot, folder);
    return kFolder;
  }
  return kNone;  // over
}

void CWalkPool::Stop() {
  // The folders left are let go now, so that their threads close them before they leave.
  std::vector<std::deque<FolderTask>> left;
  std::lock_guard<std::mutex> hold(m_lock);
  m_stopped = true;
  left.swap(m_folders);
  m_folders.resize(left.size());
  m_folderCount = 0;
  WakeAll();
}

void CWalkPool::WakeAll() {
  m_walkWakes.notify_all();
  m_workerWakes.notify_all();
}
