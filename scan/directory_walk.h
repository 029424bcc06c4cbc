// The walk of a folder tree: pre-order, depth first, each directory's entries in the order the
// file system lists them, with the run-time library's directory search.
#pragma once

#include <atomic>
#include <cstddef>

// Paths handed on by the walk fit a buffer of this size (259 characters and the NUL).
constexpr size_t kWalkPathSize = 260;

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

class CWalkVisitor {
 public:
  // An entry that is not a directory, whatever its attributes; `path` is its full path.
  virtual void OnFile(const char* path) = 0;
  // An entry whose full path does not fit kWalkPathSize: not examined (a directory is not
  // entered). `path` is the whole path, of any length.
  virtual void OnPathTooLong(const char* path) = 0;

 protected:
  ~CWalkVisitor() = default;
};

// Walks `path` (a writable, NUL-terminated folder path, from which one trailing separator is
// removed in place) and every folder below it. `stop` is tested before every entry of every
// directory; once it is raised each level returns at its next test. A directory that cannot be
// listed contributes nothing.
void WalkDirectory(char* path, const std::atomic<int>& stop, CWalkVisitor& visitor);
