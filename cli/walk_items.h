// What the walk hands on: files to examine, in batches, and folders still to be listed.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/descriptor_table.h"

// A listed folder's descriptor, kept open while folders below it wait to be opened from it,
// and closed with its last user, in the table of the thread that opened it.
class COpenFolder {
 public:
  COpenFolder(int fd, CDescriptorTable* table) : m_fd(fd), m_table(table) {}
  ~COpenFolder() { m_table->Close(m_fd); }
  COpenFolder(const COpenFolder&) = delete;
  COpenFolder& operator=(const COpenFolder&) = delete;
  // Opens `name` below this folder from the calling thread.
  int OpenBelow(const char* name, int flags) const { return m_table->OpenBelow(m_fd, name, flags); }
  // Whether fd() is good in the calling thread.
  bool ReachedFromHere() const { return m_table->ReachedFromHere(); }
  int fd() const { return m_fd; }
  const CDescriptorTable* table() const { return m_table; }

 private:
  int m_fd;
  CDescriptorTable* m_table;
};

struct WalkFile {
  std::string path;  // as the operand spells it, then "/" and the names below it
  // Where in `path` the part below the operand begins (the file's name when the operand is
  // the file itself).
  size_t relativeAt = 0;
  // False: whether the file was met before is asked once it is open (CTreeWalk::FirstMeeting).
  bool metOnce = false;
  // The folder it was listed in, held open until the file is examined: the file is opened
  // by its name from there, never by its path, so that a folder above it swapped for a link
  // since the listing is not followed. Null for an operand, which is opened by its path.
  std::shared_ptr<const COpenFolder> folder;
  size_t nameAt = 0;  // where its name begins in `path`, with `folder`
  std::string Relative() const { return path.substr(relativeAt); }
  const char* Name() const { return path.c_str() + nameAt; }
};

// Files go out in batches: one hand-over per file costs more in waking threads than
// examining a small file does.
using FileBatch = std::vector<WalkFile>;
constexpr size_t kWalkBatchSize = 32;

// A folder still to be listed. It is opened by name from its parent's descriptor, so that a
// link swapped in above it since the parent was listed is never followed.
struct FolderTask {
  std::shared_ptr<const COpenFolder> parent;  // null: an operand, opened by its whole path
  std::string path;
  size_t nameAt = 0;      // where the name that opens it from `parent` begins in `path`
  size_t relativeAt = 0;  // as in WalkFile
  dev_t device = 0;       // the file system of its operand
  const char* Name() const { return path.c_str() + nameAt; }
};
