#include "platform/nt/nt_folder.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/nt/nt_calls.h"
#include "platform/nt/nt_open.h"

namespace {

constexpr ACCESS_MASK kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES;
// Nobody else is kept from using the folder.
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr ULONG kFolderOptions = FILE_DIRECTORY_FILE | FILE_OPEN_FOR_BACKUP_INTENT;

constexpr FILE_INFORMATION_CLASS kBothWithIndex = FileIdBothDirectoryInformation;
constexpr FILE_INFORMATION_CLASS kBoth = FileBothDirectoryInformation;
constexpr ULONG kListingBytes = 64 * 1024;

bool UnknownClass(NTSTATUS status) {
  return status == kStatusInvalidInfoClass || status == kStatusNotImplemented ||
         status == kStatusInvalidParameter;
}

// Reads the entries of one listing buffer of `used` bytes; false when `each` stopped.
bool TakeEntries(const uint8_t* buffer, size_t used, bool withIndex,
                 const std::function<bool(const ListedEntry&)>& each) {
  const size_t nameOffset = withIndex ? offsetof(FILE_ID_BOTH_DIR_INFORMATION, FileName)
                                      : offsetof(FILE_BOTH_DIR_INFORMATION, FileName);
  size_t at = 0;
  for (;;) {
    if (used < nameOffset || at > used - nameOffset) return true;  // a torn buffer ends it
    // The fields this reads stand at the same offsets in both classes, up to the short name.
    FILE_BOTH_DIR_INFORMATION fixed;
    std::memcpy(&fixed, buffer + at, offsetof(FILE_BOTH_DIR_INFORMATION, FileName));
    const size_t nameBytes = fixed.FileNameLength;
    if (nameBytes % sizeof(WCHAR) != 0 || nameBytes > used - at - nameOffset) return true;
    ListedEntry entry;
    entry.name.resize(nameBytes / sizeof(WCHAR));
    std::memcpy(&entry.name[0], buffer + at + nameOffset, nameBytes);
    const size_t shortLength =
        static_cast<size_t>(static_cast<uint8_t>(fixed.ShortNameLength)) / sizeof(WCHAR);
    if (shortLength <= 12) entry.shortName.assign(fixed.ShortName, shortLength);
    entry.attributes = fixed.FileAttributes;
    // For a reparse point the listing gives its tag where the extended attributes' size is.
    if ((entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) entry.reparseTag = fixed.EaSize;
    if (withIndex) {
      LARGE_INTEGER id;
      std::memcpy(&id, buffer + at + offsetof(FILE_ID_BOTH_DIR_INFORMATION, FileId), sizeof id);
      // Some network volumes list every index as 0: none is known then.
      entry.index = static_cast<uint64_t>(id.QuadPart);
      entry.hasIndex = entry.index != 0;
    }
    if (!each(entry)) return false;
    if (fixed.NextEntryOffset == 0) return true;
    at += fixed.NextEntryOffset;
  }
}

}  // namespace

CNtFolder::Opened CNtFolder::OpenPath(const std::wstring& path,
                                      std::unique_ptr<CNtFolder>* folder) {
  const std::wstring ntPath = NtPathOf(path);
  HANDLE handle = nullptr;
  if (ntPath.empty() || OpenRelative(nullptr, ntPath, kFolderAccess, kShareAll, kFolderOptions,
                                     &handle) != kStatusSuccess) {
    return kFailed;
  }
  CNtHandle held(handle);
  uint64_t volume = 0;
  HandleFacts facts;
  if (!QueryVolume(handle, &volume) || !QueryFacts(handle, volume, &facts)) return kFailed;
  folder->reset(new (std::nothrow) CNtFolder(held.Release(), facts.identity));
  return *folder ? kOpened : kFailed;
}

CNtFolder::Opened CNtFolder::OpenChild(const ListedEntry& entry,
                                       std::unique_ptr<CNtFolder>* child) const {
  HANDLE handle = nullptr;
  if (OpenRelative(m_handle.get(), entry.name, kFolderAccess, kShareAll,
                   kFolderOptions | FILE_OPEN_REPARSE_POINT, &handle) != kStatusSuccess) {
    return kFailed;
  }
  CNtHandle held(handle);
  HandleFacts facts;
  if (!QueryFacts(handle, m_identity.volume, &facts)) return kFailed;
  if (StandsForAnotherPlace(facts.attributes, facts.reparseTag)) return kLink;
  // A plain folder below this one is the one the listing named.
  if (entry.hasIndex && facts.identity.index != entry.index) return kChanged;
  if ((facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // A folder whose files are kept elsewhere until they are opened: opened again without the
    // flag, so that whatever keeps them lists them, and it must still be the same folder.
    HANDLE again = nullptr;
    if (OpenRelative(m_handle.get(), entry.name, kFolderAccess, kShareAll, kFolderOptions,
                     &again) != kStatusSuccess) {
      return kFailed;
    }
    held.Reset(again);
    HandleFacts facts2;
    if (!QueryFacts(again, m_identity.volume, &facts2)) return kFailed;
    if (facts2.identity != facts.identity) return kChanged;
  }
  child->reset(new (std::nothrow) CNtFolder(held.Release(), facts.identity));
  return *child ? kOpened : kFailed;
}

bool CNtFolder::List(const std::function<bool(const ListedEntry&)>& each) const {
  const NtCalls* nt = TheNtCalls();
  if (nt == nullptr) return false;
  std::vector<uint64_t> storage(kListingBytes / sizeof(uint64_t));  // 8-byte aligned entries
  uint8_t* buffer = reinterpret_cast<uint8_t*>(storage.data());
  FILE_INFORMATION_CLASS kind = kBothWithIndex;
  bool first = true;
  for (;;) {
    IO_STATUS_BLOCK status = {};
    NTSTATUS result =
        nt->queryDirectoryFile(m_handle.get(), nullptr, nullptr, nullptr, &status, buffer,
                               kListingBytes, kind, FALSE, nullptr, first ? TRUE : FALSE);
    if (first && kind == kBothWithIndex && UnknownClass(result)) {
      kind = kBoth;
      continue;
    }
    if (result == kStatusNoMoreFiles || (first && result == kStatusNoSuchFile)) return true;
    if (result != kStatusSuccess) return false;  // refused, or cut short (a folder gone)
    first = false;
    const size_t used = status.Information < kListingBytes ? status.Information : kListingBytes;
    if (!TakeEntries(buffer, used, kind == kBothWithIndex, each)) return true;
  }
}

bool CNtFolder::Name(std::wstring* name) const {
  if (!m_nameAsked) {
    m_nameAsked = true;
    m_nameKnown = QueryName(m_handle.get(), &m_name);
  }
  if (m_nameKnown) *name = m_name;
  return m_nameKnown;
}
