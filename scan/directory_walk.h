// The walk of a folder tree: pre-order, depth first, each directory's entries in the order the
// file system lists them, with the system's directory search.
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
  // An entry that is not a directory, whatever its attributes; `path` is its full path. Where
  // the listed name or path cannot be opened (a name with characters the code page lacks, a
  // path too long) and a short form can, the path is that short form.
  virtual void OnFile(const char* path) = 0;
  // An entry whose full path does not fit kWalkPathSize, even through the short form of its
  // folder: not examined (a directory is not entered). `path` is the whole path.
  virtual void OnPathTooLong(const char* path) = 0;
  // A folder whose entries could not be listed, or not all of them (access denied, gone, or
  // a path that leaves no room for the search pattern, even in its short form): nothing
  // below it that was not listed is examined. `path` is its path as the walk has it.
  virtual void OnFolderUnreadable(const char* path) = 0;
  // A folder that stands for another one (a junction, a symbolic link, a volume mounted in a
  // folder), or that the walk has entered already by another way: not entered. `path` is its
  // full path.
  virtual void OnLinkSkipped(const char* path) = 0;
  // Asked before a folder below the walked one is entered, with its path as OnFile would
  // give it: false leaves it out, with everything below it, without a word from the walk.
  virtual bool EntersFolder(const char* path) {
    static_cast<void>(path);
    return true;
  }

 protected:
  ~CWalkVisitor() = default;
};

// Walks `path` (a writable, NUL-terminated folder path, from which one trailing separator is
// removed in place) and every folder below it; `path` itself is walked even when it is a
// link. `stop` is tested before every entry of every directory; once it is raised each level
// returns at its next test. A directory that cannot be listed goes to OnFolderUnreadable.
void WalkDirectory(char* path, const std::atomic<int>& stop, CWalkVisitor& visitor);
