#include "cli/walk_pool.h"

#include <utility>

CWalkPool::CWalkPool(size_t filesWaitingLimit, bool workersList)
    : m_filesWaitingLimit(filesWaitingLimit), m_workersList(workersList) {}

void CWalkPool::AddFiles(FileBatch batch) {
  if (batch.empty()) return;
  std::lock_guard<std::mutex> hold(m_lock);
  m_files.push_back(std::move(batch));
  m_workerWakes.notify_one();
}

void CWalkPool::AddFolders(std::vector<FolderTask> folders) {
  if (folders.empty()) return;
  std::lock_guard<std::mutex> hold(m_lock);
  for (size_t i = folders.size(); i-- > 0;) m_folders.push_back(std::move(folders[i]));
  m_walkWakes.notify_one();
  // One waiting worker for each folder, not all of them for every listing.
  if (m_workersList) {
    for (size_t i = 0; i < folders.size() && i < m_workersWaiting; ++i) m_workerWakes.notify_one();
  }
}

void CWalkPool::TakeFolder(FolderTask* folder) {
  *folder = std::move(m_folders.back());
  m_folders.pop_back();
  ++m_listing;
}

bool CWalkPool::NextFolder(FolderTask* folder, FileBatch* files, bool listed) {
  std::unique_lock<std::mutex> hold(m_lock);
  if (listed) --m_listing;
  if (!files->empty() && !WalkMayGo()) {
    m_files.push_back(std::move(*files));
    *files = FileBatch();
    m_workerWakes.notify_one();
  }
  if (Over()) WakeAll();
  m_walkWakes.wait(hold, [&] { return Over() || WalkMayGo(); });
  if (m_stopped || m_folders.empty()) return false;
  TakeFolder(folder);
  return true;
}

CWalkPool::Work CWalkPool::NextWork(FileBatch* files, FolderTask* folder, bool listed) {
  std::unique_lock<std::mutex> hold(m_lock);
  if (listed) --m_listing;
  if (m_stopped) return kNone;
  if (!files->empty()) {
    if (files->size() < kWalkBatchSize && m_workersList && !m_folders.empty()) {
      TakeFolder(folder);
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
  if (m_workersList && !m_folders.empty()) {
    TakeFolder(folder);
    return kFolder;
  }
  return kNone;  // over
}

void CWalkPool::Stop() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_stopped = true;
  WakeAll();
}

void CWalkPool::WakeAll() {
  m_walkWakes.notify_all();
  m_workerWakes.notify_all();
}
