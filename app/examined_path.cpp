#include "app/examined_path.h"

#include <cstring>

namespace {

// The walk hands on paths of at most 259 characters; a longer one is shown cut short.
void CopyPath(char (&to)[MAX_PATH], const char* from) {
  size_t n = 0;
  while (n < MAX_PATH - 1 && from[n] != '\0') ++n;
  std::memcpy(to, from, n);
  to[n] = '\0';
}

// Holds the lock for one scope.
class CLockScope {
 public:
  explicit CLockScope(CRITICAL_SECTION& lock) : m_lock(lock) { EnterCriticalSection(&m_lock); }
  ~CLockScope() { LeaveCriticalSection(&m_lock); }
  CLockScope(const CLockScope&) = delete;
  CLockScope& operator=(const CLockScope&) = delete;

 private:
  CRITICAL_SECTION& m_lock;
};

}  // namespace

CExaminedPath::CExaminedPath() : m_path(), m_new(false) { InitializeCriticalSection(&m_lock); }

CExaminedPath::~CExaminedPath() { DeleteCriticalSection(&m_lock); }

void CExaminedPath::Set(const char* path) {
  CLockScope scope(m_lock);
  CopyPath(m_path, path);
  m_new = true;
}

void CExaminedPath::Clear() {
  CLockScope scope(m_lock);
  m_new = false;
}

bool CExaminedPath::TakeNew(char (&out)[MAX_PATH]) {
  CLockScope scope(m_lock);
  if (!m_new) return false;
  CopyPath(out, m_path);
  m_new = false;
  return true;
}
