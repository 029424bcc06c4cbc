#include "platform/nt/nt_engine_file.h"

#include "platform/file_stream.h"
#include "platform/nt/nt_calls.h"
#include "platform/nt/nt_handle.h"
#include "platform/nt/nt_open.h"

namespace {

// The rights a Win32 open asks for, as NtCreateFile takes them (it maps the generic ones),
// with the file's attributes readable, which the checks need.
ACCESS_MASK NtAccess(DWORD access) { return access | FILE_READ_ATTRIBUTES; }

constexpr ULONG kFileOptions = FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT;

}  // namespace

CNtEngineFile::CNtEngineFile(const CNtFolder& folder, const std::wstring& name,
                             const ListedEntry* listed, const std::string& path)
    : m_folder(folder), m_name(name), m_path(path) {
  if (listed != nullptr && listed->hasIndex) {
    m_hasListedIndex = true;
    m_listedIndex = listed->index;
  }
}

CNtEngineFile::CNtEngineFile(const CNtFolder& folder, const std::wstring& name,
                             const FileIdentity& identity, const std::string& path)
    : m_folder(folder), m_name(name), m_path(path), m_pinned(true), m_identity(identity) {}

bool CNtEngineFile::NamedAsEntry(HANDLE handle) const {
  std::wstring folderName, fileName;
  if (!m_folder.Name(&folderName) || !QueryName(handle, &fileName)) return false;
  // The root of a volume is named "\"; every other folder without a separator at its end.
  if (folderName.empty() || folderName[folderName.size() - 1] != L'\\') folderName += L'\\';
  return SameName(folderName + m_name, fileName);
}

HANDLE CNtEngineFile::OpenChecked(ACCESS_MASK access, ULONG share, bool checkName) {
  if (m_refused) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE opened = nullptr;
  if (OpenRelative(m_folder.handle(), m_name, access, share, kFileOptions, &opened) !=
      kStatusSuccess) {
    return INVALID_HANDLE_VALUE;
  }
  CNtHandle handle(opened);
  HandleFacts facts;
  const uint64_t volume = m_folder.identity().volume;
  bool same = QueryFacts(opened, volume, &facts);
  if (same && (facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // A link is refused; a file whose data is kept elsewhere until it is read is opened again
    // without the flag, so that whatever keeps it serves it, and must stay the same file.
    if (StandsForAnotherPlace(facts.attributes, facts.reparseTag)) {
      same = false;
    } else {
      HANDLE again = nullptr;
      same = OpenRelative(m_folder.handle(), m_name, access, share, FILE_NON_DIRECTORY_FILE,
                          &again) == kStatusSuccess;
      if (same) {
        handle.Reset(again);
        HandleFacts facts2;
        same = QueryFacts(again, volume, &facts2) && facts2.identity == facts.identity;
      }
    }
  }
  if (same) {
    // The first open must reach what the listing named, and every later one what the first
    // reached (a file lies on its folder's volume, which its identity takes).
    if (m_pinned && facts.identity != m_identity) same = false;
    if (!m_pinned && m_hasListedIndex && facts.identity.index != m_listedIndex) same = false;
  }
  if (same && checkName) same = NamedAsEntry(handle.get());
  if (!same) {
    m_refused = true;
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  m_pinned = true;
  m_identity = facts.identity;
  return handle.Release();
}

HANDLE CNtEngineFile::Open(DWORD access, DWORD shareMode) {
  // The first open is the look that settles most files; anything after it means the file is
  // to be examined further or written, and then its name is checked too.
  const bool checkName = m_opens++ > 0 || (access & GENERIC_WRITE) != 0;
  return OpenChecked(NtAccess(access), shareMode, checkName);
}

FILE* CNtEngineFile::OpenStream(bool forWriting) {
  // As the run-time's own opens: "rb" shares reading and writing, "r+b" keeps writers out.
  const HANDLE handle = forWriting ? Open(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ)
                                   : Open(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  return StreamOverHandle(handle, forWriting);
}

void CNtEngineFile::ClearReadOnlyAndHidden() {
  ++m_opens;
  constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  CNtHandle handle(OpenChecked(FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, kShareAll, true));
  // Wine refuses the right to write the attributes of a read-only file, and sets them through
  // any handle of it, as its own SetFileAttributes does.
  if (!handle.valid() && !m_refused)
    handle.Reset(OpenChecked(FILE_READ_ATTRIBUTES, kShareAll, true));
  if (!handle.valid()) return;
  HandleFacts facts;
  if (!QueryFacts(handle.get(), m_folder.identity().volume, &facts)) return;
  const DWORD cleared =
      facts.attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  if (cleared != facts.attributes) SetAttributes(handle.get(), cleared);
}

bool CNtEngineFile::Confirm(FileIdentity* identity) {
  ++m_opens;
  CNtHandle handle(OpenChecked(FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true));
  if (!handle.valid()) return false;
  *identity = m_identity;
  return true;
}
