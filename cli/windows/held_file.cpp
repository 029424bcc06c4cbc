/*
 * Tells whether a file is held against reading, and whether it is one of this process's own output
 * files. OwnOutputFiles gathers identities from the standard handles, and IsOneOf compares a file
 * with them by volume and file index, so the spelling of a path does not matter.
 */
#include "cli/windows/held_file.h"

namespace {

bool IdentityOf(HANDLE handle, HeldIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  *identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return true;
}

}  // namespace

bool HeldAgainstReading(CEngineFile& examined) {
  const HANDLE file = examined.Open(GENERIC_READ, FILE_SHARE_READ);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  // A missing file or denied access gives false too; the error is read before another call can
  // replace it.
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

std::vector<HeldIdentity> OwnOutputFiles() {
  std::vector<HeldIdentity> files;
  for (const DWORD stream : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE handle = GetStdHandle(stream);
    HeldIdentity identity;
    // A console or a pipe is passed over, as only disk files have an identity to compare.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        GetFileType(handle) != FILE_TYPE_DISK || !IdentityOf(handle, &identity)) {
      continue;
    }
    files.push_back(identity);
  }
  return files;
}

bool IsOneOf(CEngineFile& examined, const std::vector<HeldIdentity>& files) {
  if (files.empty()) return false;
  // No access asked, so no holder's sharing refuses it (Windows 95/98/Me refuse the share
  // flag for deleting, so it is not given).
  const HANDLE file = examined.Open(0, FILE_SHARE_READ | FILE_SHARE_WRITE);
  if (file == INVALID_HANDLE_VALUE) return false;
  HeldIdentity identity;
  const bool known = IdentityOf(file, &identity);
  CloseHandle(file);
  if (!known) return false;
  for (const HeldIdentity& held : files) {
    if (held == identity) return true;
  }
  return false;
}
