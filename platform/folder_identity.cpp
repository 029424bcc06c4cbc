#include "platform/folder_identity.h"

#ifdef _WIN32
#include <windows.h>

bool IdentifyFolder(const char* path, FolderIdentity* identity) {
  // No access asked for: only the folder's metadata is read. Folders open only with the
  // backup flag, and only on the NT family.
  HANDLE folder = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = GetFileInformationByHandle(folder, &information) != FALSE;
  CloseHandle(folder);
  if (!known) return false;
  identity->volume = information.dwVolumeSerialNumber;
  identity->index =
      (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return true;
}

#else
#include <sys/stat.h>

bool IdentifyFolder(const char* path, FolderIdentity* identity) {
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  identity->volume = static_cast<uint64_t>(st.st_dev);
  identity->index = static_cast<uint64_t>(st.st_ino);
  return true;
}
#endif
