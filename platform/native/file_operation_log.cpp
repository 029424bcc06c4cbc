/*
 * Keeps the installed log behind one global pointer and turns paths into the absolute names that
 * its entries carry. NoteOperation and FlushAllowed each load that pointer once; without a log the
 * first does nothing and the second lets the flush go on. With one, the list of operations and the
 * count of flushes change under the log's own mutex, so several threads may note at once.
 */
#include "platform/native/file_operation_log.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<CFileOperationLog*> g_log{nullptr};

}  // namespace

const char* FileOperationName(FileOperation::Kind kind) {
  switch (kind) {
    case FileOperation::kCreate:
      return "create";
    case FileOperation::kWrite:
      return "write";
    case FileOperation::kFlush:
      return "flush";
    case FileOperation::kRemove:
      return "remove";
    case FileOperation::kMakeFolder:
      return "make folder";
    case FileOperation::kFlushFolder:
      return "flush folder";
    case FileOperation::kRecord:
      return "record";
    case FileOperation::kFlushRecord:
      return "flush record";
    case FileOperation::kReport:
      return "report";
  }
  return "?";
}

void CFileOperationLog::Add(FileOperation operation) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_operations.push_back(std::move(operation));
}

bool CFileOperationLog::MayFlush() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // The count goes up before the comparison, so it starts at 1: with failFlush 2 the first flush
  // passes, the second is refused and the third passes again.
  return ++m_flushes != failFlush;
}

std::vector<FileOperation> CFileOperationLog::Operations() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_operations;
}

void SetFileOperationLog(CFileOperationLog* log) { g_log.store(log); }

CFileOperationLog* InstalledFileOperationLog() { return g_log.load(std::memory_order_relaxed); }

// Only the folder is resolved, so a last name that is itself a link stays as given. For "/x" the
// folder is empty and becomes "/", and the result is "/x", not "//x".
std::string CanonicalFilePath(const char* path) {
  const std::string whole = path;
  const size_t slash = whole.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : whole.substr(0, slash);
  const std::string name = slash == std::string::npos ? whole : whole.substr(slash + 1);
  char resolved[PATH_MAX];
  if (realpath(folder.empty() ? "/" : folder.c_str(), resolved) == nullptr) return whole;
  const std::string base = resolved;
  return (base == "/" ? "" : base) + "/" + name;
}

std::string PathOfDescriptor(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  const ssize_t length = readlink(link, target, sizeof target - 1);
  if (length < 0) return link;
  // readlink writes no terminating zero, so its returned length bounds the string.
  return std::string(target, static_cast<size_t>(length));
}

void NoteOperation(FileOperation::Kind kind, const std::string& path, const std::string& other) {
  CFileOperationLog* log = InstalledFileOperationLog();
  if (log == nullptr) return;
  FileOperation op;
  op.kind = kind;
  op.path = path;
  op.other = other;
  log->Add(std::move(op));
}

bool FlushAllowed() {
  CFileOperationLog* log = InstalledFileOperationLog();
  return log == nullptr || log->MayFlush();
}
