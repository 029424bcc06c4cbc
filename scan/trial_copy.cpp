#include "scan/trial_copy.h"

#include <windows.h>

#include <new>

#include "platform/copy_bytes.h"
#include "platform/file_stream.h"
#include "scan/startup_files.h"

std::unique_ptr<CTrialCopy> CTrialCopy::Make(CEngineFile& file) {
  const std::string folder = StartupFolder();
  if (folder.empty()) return nullptr;
  std::unique_ptr<CTrialCopy> copy(new (std::nothrow) CTrialCopy);
  if (!copy) return nullptr;
  // A name of this process's that no other copy has: made new, or the next one is tried.
  static unsigned s_made = 0;
  for (int attempt = 0; attempt < 100 && !copy->m_handle.valid(); ++attempt) {
    copy->m_path = folder + "\\trial-" + std::to_string(GetCurrentProcessId()) + "-" +
                   std::to_string(++s_made) + ".tmp";
    HANDLE handle =
        CreateFileA(copy->m_path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) copy->m_handle.Reset(handle);
  }
  if (!copy->m_handle.valid()) return nullptr;
  CNtHandle source(file.Open(GENERIC_READ, FILE_SHARE_READ));
  if (!source.valid() || !CopyBytes(source.get(), copy->m_handle.get())) return nullptr;
  return copy;
}

HANDLE CTrialCopy::Open(DWORD, DWORD) {
  HANDLE duplicate = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), m_handle.get(), GetCurrentProcess(), &duplicate, 0,
                       FALSE, DUPLICATE_SAME_ACCESS)) {
    return INVALID_HANDLE_VALUE;
  }
  // A duplicate shares the file's position with every other: put at the start, as a new open.
  SetFilePointer(duplicate, 0, nullptr, FILE_BEGIN);
  return duplicate;
}

FILE* CTrialCopy::OpenStream(bool forWriting) { return StreamOverHandle(Open(0, 0), forWriting); }
