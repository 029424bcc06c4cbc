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
  const std::string wanted = backupDir + "\\" + relative;
  if (!MakeFoldersFor(wanted, backupDir.size() + 1)) return false;
  HANDLE source = file.Open(GENERIC_READ, FILE_SHARE_READ);
  if (source == INVALID_HANDLE_VALUE) return false;
  bool copied = false;
  // A name taken gives the next free one (cli/backup_names.h); what stands there stays.
  for (unsigned taken = 0; taken <= kMostTakenBackupNames; ++taken) {
    const std::string target = taken == 0 ? wanted : wanted + "." + std::to_string(taken);
    if (target.size() >= MAX_PATH) break;
    HANDLE copy = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (copy == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      break;
    }
    copied = CopyAndFlush(source, copy);
    if (!CloseHandle(copy)) copied = false;
    // A copy that failed part way stands there.
    if (!copied) DeleteFileA(target.c_str());
    break;
  }
  CloseHandle(source);
  return copied;
}
