// A record of what is done to files, kept only while a test has a log installed: the tests
// that rebuild every state a crash could leave replay it. The system calls that write,
// flush, create and remove note themselves here (noted_calls.h); a test notes what it stands
// in for (a replacement recorded with the system, a row shown to the user). With no log
// installed (always, outside those tests) nothing is noted and nothing is slower than a
// pointer test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct FileOperation {
  enum Kind {
    kCreate,       // `path` made, or emptied when it was there
    kWrite,        // `bytes` written at `offset` of `path`
    kFlush,        // the data of `path` on the disk (fdatasync, FlushFileBuffers)
    kRemove,       // the name `path` removed
    kMakeFolder,   // the folder `path` made
    kFlushFolder,  // the names in the folder `path` on the disk (fsync of the folder)
    kRecord,       // `other` recorded to take the place of `path` at the next start
    kFlushRecord,  // the records on the disk
    kReport,       // `other` told of `path` (a row, a line)
  };
  Kind kind = kWrite;
  std::string path;
  uint64_t offset = 0;
  std::vector<uint8_t> bytes;
  std::string other;
};

const char* FileOperationName(FileOperation::Kind kind);

class CFileOperationLog {
 public:
  void Add(FileOperation operation);
  // Asked before every flush, of any kind: false refuses this one (the failFlush-th, counted
  // from 1), and the flush is then neither done nor noted.
  bool MayFlush();
  std::vector<FileOperation> Operations() const;

  int failFlush = 0;  // 0: every flush goes through

 private:
  mutable std::mutex m_mutex;
  std::vector<FileOperation> m_operations;
  int m_flushes = 0;
};

// Installs the log that the native layer notes to; null (the default) notes nothing.
void SetFileOperationLog(CFileOperationLog* log);
CFileOperationLog* InstalledFileOperationLog();

// The absolute path without links of `path`, whose folder must exist (the file need not).
std::string CanonicalFilePath(const char* path);
// The absolute path of the file open on descriptor fd.
std::string PathOfDescriptor(int fd);

// Notes an operation in the installed log, if any.
void NoteOperation(FileOperation::Kind kind, const std::string& path,
                   const std::string& other = "");

// Asked before every flush (true without a log): false when the log refuses this one.
bool FlushAllowed();
