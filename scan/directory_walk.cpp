#include "scan/directory_walk.h"

#include <cstring>
#include <set>
#include <string>

#include "platform/folder_identity.h"
#include "platform/win32_api.h"
#include "scan/platform_family.h"
#include "scan/walk_names.h"
#ifdef _WIN32
#include "scan/handle_walk.h"
#endif

namespace {

// Following either entry would walk the same folder again or climb to its parent.
bool IsDotOrDotDot(const char* name) {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// A folder that stands for another: a reparse point whose tag names another place (a
// junction, a symbolic link, a mounted volume), or whose tag the system left unset (Wine sets
// none). Entered, such a folder can lead back above itself, without end, or into a folder
// the walk also reaches by its own name. Other reparse points (a folder whose files are kept
// elsewhere until opened) are folders of their own.
bool StandsForAnotherFolder(const WIN32_FIND_DATAA& entry) {
  if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  constexpr DWORD kNameSurrogate = 0x20000000;
  return entry.dwReserved0 == 0 || (entry.dwReserved0 & kNameSurrogate) != 0;
}

// A listed name with characters that the system's code page cannot spell holds '?' in their
// place, which no real name holds, and opens nothing; its short name opens, when the volume
// gave it one.
const char* OpenableName(const WIN32_FIND_DATAA& entry) {
  if (std::strchr(entry.cFileName, '?') != nullptr && entry.cAlternateFileName[0] != '\0') {
    return entry.cAlternateFileName;
  }
  return entry.cFileName;
}

// One walk: what every level shares.
struct Walk {
  const std::atomic<int>& stop;
  CWalkVisitor& visitor;
  // The folders entered so far, where the system can tell which folder a path names: links
  // that show as plain folders (a share whose server follows its own links, a folder mounted
  // twice) would otherwise lead into a folder again, and without end.
  std::set<FolderIdentity> entered;

  // False when the folder is known to have been entered already.
  bool FirstEntry(const char* folder) {
    FolderIdentity identity;
    return !IdentifyFolder(folder, &identity) || entered.insert(identity).second;
  }
};

enum class Listing { kOpened, kEmpty, kUnreadable };

HANDLE FindFirstEntry(const std::string& folder, WIN32_FIND_DATAA* entry) {
  entry->dwReserved0 = 0;  // unset where the system leaves it so
  return FindFirstFileA((folder + kPathSeparator + "*.*").c_str(), entry);
}

// Opens the search of a folder's entries and gives its first one. The system refuses a search
// pattern that does not fit its path buffer, and a folder path of 257 to 259 characters
// leaves no room for "\*.*"; such a folder is listed through its short form, which `folder`
// then holds, so that its entries are handed on by that form.
Listing OpenListing(std::string* folder, WIN32_FIND_DATAA* entry, HANDLE* search) {
  *search = FindFirstEntry(*folder, entry);
  if (*search == INVALID_HANDLE_VALUE && folder->size() + 4 >= kWalkPathSize) {
    const std::string shortFolder = ShortFormOf(*folder);
    if (shortFolder.empty()) return Listing::kUnreadable;
    *search = FindFirstEntry(shortFolder, entry);
    if (*search != INVALID_HANDLE_VALUE) *folder = shortFolder;
  }
  if (*search != INVALID_HANDLE_VALUE) return Listing::kOpened;
  // Only a drive root can have no entries at all; any other folder lists "." and "..".
  const DWORD error = GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) return Listing::kEmpty;
  return Listing::kUnreadable;
}

void WalkFolder(char* path, Walk& walk) {
  // A drive root "C:\" becomes "C:", so that entries read "C:\name".
  const size_t length = std::strlen(path);
  if (length > 0 && path[length - 1] == kPathSeparator) path[length - 1] = '\0';

  std::string folder(path);
  WIN32_FIND_DATAA entry;
  HANDLE search = INVALID_HANDLE_VALUE;
  const Listing listing = OpenListing(&folder, &entry, &search);
  if (listing == Listing::kUnreadable) walk.visitor.OnFolderUnreadable(folder.c_str());
  if (listing != Listing::kOpened) return;

  CShortFolder shortFolder(folder);
  bool listed = true;
  while (listed && walk.stop.load() == 0) {
    const bool directory = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (directory && IsDotOrDotDot(entry.cFileName)) {
      // the folder itself and its parent: passed over (a linked target's "." is a link too)
    } else if (directory && StandsForAnotherFolder(entry)) {
      walk.visitor.OnLinkSkipped((folder + kPathSeparator + entry.cFileName).c_str());
    } else {
      const std::string handOn =
          PathToHandOn(folder, OpenableName(entry), entry.cAlternateFileName, shortFolder);
      if (handOn.empty()) {
        walk.visitor.OnPathTooLong((folder + kPathSeparator + entry.cFileName).c_str());
      } else {
        char copy[kWalkPathSize];
        std::memcpy(copy, handOn.c_str(), handOn.size() + 1);
        if (!directory) {
          CPathEngineFile file(copy);
          walk.visitor.OnFile(file);
        } else if (!walk.visitor.EntersFolder(copy)) {
          // left out by the visitor, which says so
        } else if (walk.FirstEntry(copy)) {
          WalkFolder(copy, walk);
        } else {
          walk.visitor.OnLinkSkipped(copy);
        }
      }
    }
    entry.dwReserved0 = 0;
    listed = FindNextFileA(search, &entry) != FALSE;
    // A listing cut short (a network folder gone, say) leaves entries unexamined.
    if (!listed && GetLastError() != ERROR_NO_MORE_FILES) {
      walk.visitor.OnFolderUnreadable(folder.c_str());
    }
  }
  FindClose(search);
}

}  // namespace

void WalkDirectory(char* path, const std::atomic<int>& stop, CWalkVisitor& visitor,
                   short platform) {
#ifdef _WIN32
  if (platform == PLATFORM_NT) {
    // A drive root "C:\" becomes "C:", so that entries read "C:\name".
    const size_t length = std::strlen(path);
    if (length > 0 && path[length - 1] == kPathSeparator) path[length - 1] = '\0';
    if (WalkThroughHandles(path, stop, visitor)) return;
  }
#else
  (void)platform;
#endif
  Walk walk = {stop, visitor, {}};
  walk.FirstEntry(path);
  WalkFolder(path, walk);
}
