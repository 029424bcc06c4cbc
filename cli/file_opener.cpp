#include "cli/file_opener.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

CFileOpener::~CFileOpener() {
  if (m_descriptors >= 0) close(m_descriptors);
}

int CFileOpener::OpenBelow(const COpenFolder& folder, const char* name, int flags) {
  if (folder.ReachedFromHere()) return openat(folder.fd(), name, flags);
  if (folder.table() != m_table) {
    if (m_descriptors >= 0) close(m_descriptors);
    m_table = nullptr;
    m_descriptors = folder.table()->OpenDescriptors();
    if (m_descriptors < 0) return -1;
    m_table = folder.table();
  }
  // N is the owner's open folder itself (a magic link), and `name` one name in it, looked
  // up with the caller's flags (O_NOFOLLOW included).
  char below[16 + NAME_MAX + 1];
  char* at = std::to_chars(below, below + 16, folder.fd()).ptr;
  const size_t length = std::strlen(name);
  if (length > NAME_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  *at++ = '/';
  std::memcpy(at, name, length + 1);
  return openat(m_descriptors, below, flags);
}
