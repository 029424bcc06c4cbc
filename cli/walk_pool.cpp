#include "cli/walk_pool.h"

#include <utility>

namespace {

// Takes from `own` first (its newest), else from the slot with the most (its oldest); `count`
// and `items` name the slot's counter and queue. False when every slot is empty.
template <typename Slot, typename Item, typename Count, typename Items>
bool TakeFrom(const std::vector<std::unique_ptr<Slot>>& slots, size_t own, Item* item, Count count,
              Items items) {
  Slot& mine = *slots[own];
  if ((mine.*count) != 0) {
    std::lock_guard<std::mutex> hold(mine.lock);
    if (!(mine.*items).empty()) {
      *item = std::move((mine.*items).back());
      (mine.*items).pop_back();
      (mine.*count) = (mine.*items).size();
      return true;
    }
  }
  for (;;) {
    Slot* fullest = nullptr;
    size_t most = 0;
    for (const std::unique_ptr<Slot>& slot : slots) {
      const size_t n = (*slot).*count;
      if (n > most) {
        most = n;
        fullest = slot.get();
      }
    }
    if (fullest == nullptr) return false;
    std::lock_guard<std::mutex> hold(fullest->lock);
    if (((*fullest).*items).empty()) continue;  // taken meanwhile: look again
    *item = std::move(((*fullest).*items).front());
    ((*fullest).*items).pop_front();
    ((*fullest).*count) = ((*fullest).*items).size();
    return true;
  }
}

}  // namespace

CWalkPool::CWalkPool(size_t filesWaitingLimit, bool workersList, size_t threads)
    : m_filesWaitingLimit(filesWaitingLimit), m_workersList(workersList) {
  for (size_t i = 0; i < threads; ++i) m_slots.emplace_back(new Slot);
}

void CWalkPool::WakeHungry(size_t count) {
  // A worker that found nothing counted itself hungry before it looked at the slots: it
  // either saw this work or is told of it here, under the lock it waits with.
  const size_t hungry = m_hungry;
  if (hungry == 0) return;
  std::lock_guard<std::mutex> hold(m_lock);
  // One waiting worker for each piece of work, not all of them for every listing.
  for (size_t i = 0; i < count && i < hungry; ++i) m_workerWakes.notify_one();
}

void CWalkPool::AddFiles(size_t slot, FileBatch batch) {
  if (batch.empty()) return;
  // Counted before it can be taken, so that the count never falls below what waits.
  ++m_batches;
  Slot& mine = *m_slots[slot];
  {
    std::lock_guard<std::mutex> hold(mine.lock);
    mine.batches.push_back(std::move(batch));
    mine.batchCount = mine.batches.size();
  }
  WakeHungry(1);
}

void CWalkPool::AddFolders(size_t slot, std::vector<FolderTask> folders) {
  if (folders.empty()) return;
  m_unlisted += folders.size();
  Slot& mine = *m_slots[slot];
  {
    std::lock_guard<std::mutex> hold(mine.lock);
    for (size_t i = folders.size(); i-- > 0;) mine.folders.push_back(std::move(folders[i]));
    mine.folderCount = mine.folders.size();
  }
  WakeHungry(folders.size());
}

bool CWalkPool::AnyFolder() const {
  for (const std::unique_ptr<Slot>& slot : m_slots) {
    if (slot->folderCount != 0) return true;
  }
  return false;
}

bool CWalkPool::TakeFolder(size_t slot, FolderTask* folder) {
  return TakeFrom(m_slots, slot, folder, &Slot::folderCount, &Slot::folders);
}

bool CWalkPool::TakeFiles(size_t slot, FileBatch* files) {
  if (m_batches == 0 || !TakeFrom(m_slots, slot, files, &Slot::batchCount, &Slot::batches)) {
    return false;
  }
  const size_t left = --m_batches;
  // Room again below the limit: the walk may go on. The last files: nobody else has
  // anything left to wait for.
  if (left + 1 == m_filesWaitingLimit || (left == 0 && m_unlisted == 0)) {
    std::lock_guard<std::mutex> hold(m_lock);
    WakeAll();
  }
  return true;
}

void CWalkPool::Listed() {
  // The last folder listed: the workers waiting may leave.
  if (--m_unlisted == 0) {
    std::lock_guard<std::mutex> hold(m_lock);
    WakeAll();
  }
}

bool CWalkPool::NextFolder(FolderTask* folder, FileBatch* files, bool listed) {
  // The batch goes to the workers before the folder it came from counts as listed, so that
  // no worker takes the scan for over while this thread still holds files.
  if (!files->empty() && !WalkMayGo()) {
    AddFiles(0, std::move(*files));
    *files = FileBatch();
  }
  if (listed) Listed();
  std::unique_lock<std::mutex> hold(m_lock);
  m_walkWakes.wait(hold, [&] { return Over() || WalkMayGo(); });
  if (m_stopped) return false;
  return TakeFolder(0, folder);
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
    if (TakeFiles(slot, files)) return kFiles;
    if (m_workersList && TakeFolder(slot, folder)) return kFolder;
    std::unique_lock<std::mutex> hold(m_lock);
    if (Over()) {
      WakeAll();
      return kNone;
    }
    ++m_hungry;
    m_workerWakes.wait(hold, [&] { return Over() || WorkerMayGo(); });
    --m_hungry;
    if (m_stopped) return kNone;
  }
}

void CWalkPool::Stop() {
  // The folders left, and those the files left keep, are let go now, so that their threads
  // close them before they leave.
  std::vector<std::deque<FolderTask>> folders(m_slots.size());
  std::vector<std::deque<FileBatch>> batches(m_slots.size());
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_stopped = true;
    WakeAll();
  }
  for (size_t i = 0; i < m_slots.size(); ++i) {
    std::lock_guard<std::mutex> hold(m_slots[i]->lock);
    folders[i].swap(m_slots[i]->folders);
    batches[i].swap(m_slots[i]->batches);
    m_slots[i]->folderCount = 0;
    m_slots[i]->batchCount = 0;
  }
  m_batches = 0;
}

void CWalkPool::WakeAll() {
  m_walkWakes.notify_all();
  m_workerWakes.notify_all();
}
