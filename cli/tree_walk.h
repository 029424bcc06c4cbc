// The walk over the scanner's operands: every operand that is a folder is walked depth first
// (entries in name order); only regular files reach the sink's File. Symbolic links are never
// followed, FIFOs, sockets and devices never opened, and a file or folder met twice (a path
// given twice, a hard link, a folder mounted twice) is examined once.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct WalkFile {
  std::string path;      // as the operand spells it, then "/" and the names below it
  std::string relative;  // below the operand; the file's name when the operand is the file
};

class CWalkSink {
 public:
  virtual ~CWalkSink() = default;
  virtual void EnterFolder(const std::string& path) = 0;
  virtual void File(const WalkFile& file) = 0;
  virtual void Skipped(const std::string& path, const char* reason) = 0;
  // `what`: "file" or "folder".
  virtual void Unreadable(const std::string& path, const char* what) = 0;
  // Asked before every entry; true ends the walk there.
  virtual bool ShouldStop() = 0;
};

// Reasons given to Skipped.
extern const char kSkippedLink[];         // "symbolic link"
extern const char kSkippedSpecial[];      // "not a regular file"
extern const char kSkippedOtherDevice[];  // "other file system"
extern const char kSkippedExcluded[];     // "backup folder"

// Walks every operand in turn. With oneFileSystem, no entry on another file system than
// its operand's is examined or entered. The folder `excluded` (when not empty) is never
// entered: the backups that the scan itself writes are not scanned.
void WalkOperands(const std::vector<std::string>& operands, bool oneFileSystem,
                  const std::string& excluded, CWalkSink* sink);
