// How the engines reach the one file they examine and repair. Every open of the file goes
// through this object, so that the scan can see to it that each open reaches the very file
// the first one did (on the NT family: relative to the folder the walk holds open, never
// through a link, and with the same volume and file index), while the engines know nothing
// of folders, links or paths.
#pragma once

#include <cstdio>

#include "platform/win32_api.h"

class CEngineFile {
 public:
  virtual ~CEngineFile() = default;

  // The file's path as rows and lines name it: narrow, in the system's code page, at most
  // 259 characters for a file the walk hands on.
  virtual const char* Path() const = 0;

  // The file opened as CreateFileA would open it with this access and share mode and
  // OPEN_EXISTING; INVALID_HANDLE_VALUE when it cannot be opened so or the open is refused.
  // The caller closes the handle.
  virtual HANDLE Open(DWORD access, DWORD shareMode) = 0;

  // A buffered binary stream on the file: "rb", or "r+b" holding it against other writers.
  // Null when it cannot be opened so. The caller closes the stream.
  virtual FILE* OpenStream(bool forWriting) = 0;

  // Clears the file's read-only and hidden attributes, so that it can be opened for writing;
  // they are not set again. Nothing happens when the file cannot be reached.
  virtual void ClearReadOnlyAndHidden() = 0;
};

// A file reached by its path each time, as the Windows 95/98/Me family and the native build
// reach files: the path is resolved again at every open.
class CPathEngineFile final : public CEngineFile {
 public:
  // `path` must outlive the object; null opens nothing.
  explicit CPathEngineFile(const char* path) : m_path(path) {}

  const char* Path() const override { return m_path != nullptr ? m_path : ""; }
  HANDLE Open(DWORD access, DWORD shareMode) override;
  FILE* OpenStream(bool forWriting) override;
  void ClearReadOnlyAndHidden() override;

 private:
  const char* m_path;
};
