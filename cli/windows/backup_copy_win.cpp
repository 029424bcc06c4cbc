#include "cli/windows/backup_copy_win.h"

#include <windows.h>

#include "platform/copy_bytes.h"

namespace {

bool MakeFoldersFor(const std::string& path, size_t from) {
  for (size_t slash = path.find('\\', from); slash != std::string::npos;
       slash = path.find('\\', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (!CreateDirectoryA(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
      return false;
  }
  return true;
}

// Every byte of `source` from its start into `target`, then the target's data to the disk.
bool CopyAndFlush(HANDLE source, HANDLE target) {
  return CopyBytes(source, target) && FlushFileBuffers(target) != FALSE;
}

}  // namespace

bool BackupCopyTo(CEngineFile& file, const std::string& backupDir, const std::string& relative) {
  if (relative.empty()) return false;
  const std::string target = backupDir + "\\" + relative;
  if (!MakeFoldersFor(target, backupDir.size() + 1)) return false;
  HANDLE source = file.Open(GENERIC_READ, FILE_SHARE_READ);
  if (source == INVALID_HANDLE_VALUE) return false;
  // A name that is taken fails the copy before anything is written: what stands there stays.
  HANDLE copy = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (copy == INVALID_HANDLE_VALUE) {
    CloseHandle(source);
    return false;
  }
  bool copied = CopyAndFlush(source, copy);
  CloseHandle(source);
  if (!CloseHandle(copy)) copied = false;
  if (!copied) DeleteFileA(target.c_str());
  return copied;
}
