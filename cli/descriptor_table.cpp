#include "cli/descriptor_table.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

thread_local CDescriptorTable* t_current = nullptr;

}  // namespace

bool CDescriptorTable::SeparateTablesPossible() {
#ifdef QC_SHARED_DESCRIPTOR_TABLE
  return false;  // the build keeps every thread in the shared table
#else
  struct stat st;
  const std::string own = "/proc/self/task/" + std::to_string(gettid()) + "/fd";
  return stat(own.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
         stat("/proc/thread-self/fd", &st) == 0 && S_ISDIR(st.st_mode);
#endif
}

CDescriptorTable* CDescriptorTable::Current() { return t_current; }

void CDescriptorTable::Enter(bool separate) {
  m_thread = gettid();
  m_separate = separate && unshare(CLONE_FILES) == 0;
  t_current = this;
}

void CDescriptorTable::Leave() {
  CloseHandedBack();
  std::lock_guard<std::mutex> hold(m_lock);
  m_left = true;
  if (t_current == this) t_current = nullptr;
}

bool CDescriptorTable::ReachedFromHere() const {
  const CDescriptorTable* here = t_current;
  if (here == this) return true;
  // Two threads that kept the shared table share its descriptors.
  return here != nullptr && !here->m_separate && !m_separate;
}

std::string CDescriptorTable::Descriptors() const {
  return "/proc/self/task/" + std::to_string(m_thread) + "/fd";
}

int CDescriptorTable::OpenBelow(int folder, const char* name, int flags) const {
  if (ReachedFromHere()) return openat(folder, name, flags);
  // The magic link names the owner's open folder itself, not a path to it, so nothing
  // renamed or swapped above it since it was opened is followed; `name` is looked up in
  // it with the caller's flags (O_NOFOLLOW included).
  return open((Descriptors() + "/" + std::to_string(folder) + "/" + name).c_str(), flags);
}

int CDescriptorTable::OpenDescriptors() const {
  return open(Descriptors().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

void CDescriptorTable::Close(int fd) {
  if (ReachedFromHere()) {
    close(fd);
    return;
  }
  std::lock_guard<std::mutex> hold(m_lock);
  if (!m_left) m_handedBack.push_back(fd);
}

void CDescriptorTable::CloseHandedBack() {
  std::vector<int> handed;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_handedBack.empty()) return;
    handed.swap(m_handedBack);
  }
  for (int fd : handed) close(fd);
}
