#include "platform/engine_file.h"
#include "platform/file_stream.h"

HANDLE CPathEngineFile::Open(DWORD access, DWORD shareMode) {
  if (m_path == nullptr) return INVALID_HANDLE_VALUE;
  return CreateFileA(m_path, access, shareMode, nullptr, OPEN_EXISTING, 0, nullptr);
}

FILE* CPathEngineFile::OpenStream(bool forWriting) { return OpenFileStream(m_path, forWriting); }

void CPathEngineFile::ClearReadOnlyAndHidden() {
  if (m_path == nullptr) return;
  const DWORD attributes = GetFileAttributesA(m_path);
  // A file that cannot be reached keeps what it has: INVALID_FILE_ATTRIBUTES is no attribute
  // set to write back.
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  SetFileAttributesA(
      m_path, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
}
