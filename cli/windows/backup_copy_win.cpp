#include "cli/windows/backup_copy_win.h"

#include <windows.h>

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

// The copy took the original's attributes; a read-only one cannot be opened to flush it.
bool Flush(const std::string& target) {
  const DWORD attributes = GetFileAttributesA(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly && !SetFileAttributesA(target.c_str(),
                                      attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)))
    return false;
  HANDLE file = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  bool flushed = file != INVALID_HANDLE_VALUE && FlushFileBuffers(file);
  if (file != INVALID_HANDLE_VALUE && !CloseHandle(file)) flushed = false;
  if (readOnly && !SetFileAttributesA(target.c_str(), attributes)) flushed = false;
  return flushed;
}

}  // namespace

bool BackupCopyTo(const std::string& path, const std::string& backupDir,
                  const std::string& relative) {
  if (relative.empty()) return false;
  const std::string wanted = backupDir + "\\" + relative;
  if (!MakeFoldersFor(wanted, backupDir.size() + 1)) return false;
  // A name taken gives the next free one (cli/backup_names.h).
  for (unsigned taken = 0; taken <= kMostTakenBackupNames; ++taken) {
    const std::string target = taken == 0 ? wanted : wanted + "." + std::to_string(taken);
    if (target.size() >= MAX_PATH) return false;
    if (!CopyFileA(path.c_str(), target.c_str(), TRUE)) {
      const DWORD error = GetLastError();
      // The name was taken, so the copy failed before it began: what stands there is as it was.
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      // A copy that failed part way may stand there.
      SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileA(target.c_str());
      return false;
    }
    if (Flush(target)) return true;
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(target.c_str());
    return false;
  }
  return false;
}
