/*
 * Gives the folder's own descriptor or the cached copy when either serves; otherwise closes the
 * old copy before opening another, so a failed reopen leaves nothing cached.
 */
#include "cli/reached_folder.h"

#include <fcntl.h>
#include <unistd.h>

CReachedFolder::~CReachedFolder() { Drop(); }

void CReachedFolder::Drop() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  m_folder.reset();
}

int CReachedFolder::Descriptor(const std::shared_ptr<const COpenFolder>& folder) {
  if (folder->ReachedFromHere()) return folder->fd();
  if (folder == m_folder) return m_fd;
  Drop();
  // O_PATH: only names are looked up in it.
  const int fd = folder->OpenAgain(O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  m_folder = folder;
  m_fd = fd;
  return fd;
}
