// A file of a folder that the walk holds open (NT family), as the engines reach it. Every
// open is relative to that folder and never through a link, and reaches the very file that
// the first open reached, or is refused: the volume and file index are compared. Every open
// but the first also checks that the file is named as the entry itself, not reached under
// another name: Wine follows a Unix symbolic link to a file without telling, and the name it
// gives the handle is then the link's target. So nothing found in one file is ever written
// into another, whatever is renamed or swapped while the file is examined.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine_file.h"
#include "platform/file_identity.h"
#include "platform/nt/nt_folder.h"

class CNtEngineFile final : public CEngineFile {
 public:
  // The entry `name` of `folder`, which the caller holds open for the object's life; `path`:
  // how rows and lines name it. `listed`: what the listing said of it (its index is compared
  // with the first open's), or null.
  CNtEngineFile(const CNtFolder& folder, const std::wstring& name, const ListedEntry* listed,
                const std::string& path);
  // A file whose identity is known already: every open must reach it.
  CNtEngineFile(const CNtFolder& folder, const std::wstring& name, const FileIdentity& identity,
                const std::string& path);

  const char* Path() const override { return m_path.c_str(); }
  HANDLE Open(DWORD access, DWORD shareMode) override;
  FILE* OpenStream(bool forWriting) override;
  void ClearReadOnlyAndHidden() override;

  // Opens the file to read its facts only, with every check an open makes, and the check of
  // its name; false when it is not (or no longer) the file. The identity is then *identity.
  bool Confirm(FileIdentity* identity);
  // True once an open reached another file, a link, or a file named otherwise: from then on
  // every open is refused.
  bool Refused() const { return m_refused; }
  // The entry's name in its folder, and the folder.
  const std::wstring& Name() const { return m_name; }
  const CNtFolder& Folder() const { return m_folder; }

 private:
  // Opens with the NT access and share mode; the checks above. INVALID_HANDLE_VALUE when
  // refused or failed.
  HANDLE OpenChecked(ACCESS_MASK access, ULONG share, bool checkName);
  bool NamedAsEntry(HANDLE handle) const;

  const CNtFolder& m_folder;
  std::wstring m_name;
  std::string m_path;
  bool m_hasListedIndex = false;
  uint64_t m_listedIndex = 0;
  bool m_pinned = false;
  FileIdentity m_identity;
  int m_opens = 0;
  bool m_refused = false;
};
