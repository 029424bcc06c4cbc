// The walk of a folder tree: pre-order, depth first, each directory's entries in the order the
// file system lists them, with the system's directory search.
#pragma once

#include <atomic>
#include <cstddef>

#include "platform/engine_file.h"

// Paths handed on by the walk fit a buffer of this size (259 characters and the NUL).
constexpr size_t kWalkPathSize = 260;

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

class CWalkVisitor {
 public:
  // An entry that is not a directory, whatever its attributes; every open of it goes through
  // `file`, which lives for this call. Its Path() is its full path; where the listed name or
  // path cannot be given (a name with characters the code page lacks, a path too long) and a
  // short form can, the path is that short form.
  virtual void OnFile(CEngineFile& file) = 0;
  // An entry whose full path does not fit kWalkPathSize, even through the short form of its
  // folder: not examined (a directory is not entered). `path` is the whole path.
  virtual void OnPathTooLong(const char* path) = 0;
  // A folder whose entries could not be listed, or not all of them (access denied, gone, or
  // a path that leaves no room for the search pattern, even in its short form): nothing
  // below it that was not listed is examined. `path` is its path as the walk has it.
  virtual void OnFolderUnreadable(const char* path) = 0;
  // A folder that stands for another one (a junction, a symbolic link, a volume mounted in a
  // folder), or that the walk has entered already by another way: not entered. On the NT
  // family also a file that is such a link. `path` is its full path.
  virtual void OnLinkSkipped(const char* path) = 0;
  // A folder that is no longer the one the listing showed when the walk came to open it
  // (renamed or swapped since): not entered. `path` is its full path.
  virtual void OnSwapped(const char* path) = 0;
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
// returns at its next test. A directory that cannot be listed goes to OnFolderUnreadable. On
// the NT family (`platform` PLATFORM_NT, Windows build) every folder and file is opened
// relative to the folder the walk holds open, never through a link; elsewhere by its path.
void WalkDirectory(char* path, const std::atomic<int>& stop, CWalkVisitor& visitor,
                   short platform = 0);
