#include "scan/handle_walk.h"

#include <windows.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/nt/nt_calls.h"
#include "platform/nt/nt_engine_file.h"
#include "platform/nt/nt_folder.h"
#include "platform/nt/nt_open.h"
#include "scan/walk_names.h"

namespace {

bool IsDotOrDotDot(const std::wstring& name) { return name == L"." || name == L".."; }

// The name in the system's code page, with its default character for what the code page
// lacks; empty when it does not convert at all.
std::string LossyAnsiOf(const std::wstring& name) {
  if (name.empty()) return std::string();
  const int length = static_cast<int>(name.size());
  const int size =
      WideCharToMultiByte(CP_ACP, 0, name.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string out(static_cast<size_t>(size), '\0');
  if (WideCharToMultiByte(CP_ACP, 0, name.data(), length, &out[0], size, nullptr, nullptr) != size)
    return std::string();
  return out;
}

// The name in the system's code page, when it converts there and back unchanged.
bool AnsiOf(const std::wstring& name, std::string* ansi) {
  const std::string out = LossyAnsiOf(name);
  std::wstring back;
  if (out.empty() || !WideOfAnsi(out.c_str(), &back) || back != name) return false;
  *ansi = out;
  return true;
}

// The name an entry is shown by: its own, or where the code page cannot spell it, its short
// name; where it has none either, its own with "?" for what the code page lacks.
std::string ShownName(const ListedEntry& entry) {
  std::string name;
  if (AnsiOf(entry.name, &name)) return name;
  if (AnsiOf(entry.shortName, &name)) return name;
  const std::string lossy = LossyAnsiOf(entry.name);
  return lossy.empty() ? "?" : lossy;
}

std::string ShortNameOf(const ListedEntry& entry) {
  std::string name;
  return AnsiOf(entry.shortName, &name) ? name : std::string();
}

struct HandleWalk {
  const std::atomic<int>& stop;
  CWalkVisitor& visitor;
  // The folders entered so far: a folder that shows as a plain one but leads to a folder
  // entered already (a share whose server follows its own links) would lead there without end.
  std::set<FileIdentity> entered;
};

void WalkFolder(const CNtFolder& folder, const std::string& path, HandleWalk& walk);

void TakeEntry(const CNtFolder& folder, const std::string& path, const ListedEntry& entry,
               CShortFolder& shortFolder, HandleWalk& walk) {
  const bool directory = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const std::string shown = ShownName(entry);
  const std::string whole = path + kPathSeparator + shown;
  if (StandsForAnotherPlace(entry.attributes, entry.reparseTag)) {
    walk.visitor.OnLinkSkipped(whole.c_str());
    return;
  }
  const std::string handOn = PathToHandOn(path, shown, ShortNameOf(entry), shortFolder);
  if (handOn.empty()) {
    walk.visitor.OnPathTooLong(whole.c_str());
    return;
  }
  if (!directory) {
    CNtEngineFile file(folder, entry.name, &entry, handOn);
    walk.visitor.OnFile(file);
    return;
  }
  if (!walk.visitor.EntersFolder(handOn.c_str())) return;  // left out: the visitor says so
  std::unique_ptr<CNtFolder> child;
  switch (folder.OpenChild(entry, &child)) {
    case CNtFolder::kOpened:
      if (walk.entered.insert(child->identity()).second) {
        WalkFolder(*child, handOn, walk);
      } else {
        walk.visitor.OnLinkSkipped(handOn.c_str());
      }
      break;
    case CNtFolder::kLink:
      walk.visitor.OnLinkSkipped(handOn.c_str());
      break;
    case CNtFolder::kChanged:
      walk.visitor.OnSwapped(handOn.c_str());
      break;
    case CNtFolder::kFailed:
      walk.visitor.OnFolderUnreadable(handOn.c_str());  // refused or gone: not listed
      break;
  }
}

void WalkFolder(const CNtFolder& folder, const std::string& path, HandleWalk& walk) {
  CShortFolder shortFolder(path);
  const bool listed = folder.List([&](const ListedEntry& entry) {
    if (walk.stop.load() != 0) return false;
    if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && IsDotOrDotDot(entry.name))
      return true;
    TakeEntry(folder, path, entry, shortFolder, walk);
    return true;
  });
  // Refused, or cut short (a network folder gone, say): entries left unexamined.
  if (!listed) walk.visitor.OnFolderUnreadable(path.c_str());
}

}  // namespace

bool WalkThroughHandles(const char* path, const std::atomic<int>& stop, CWalkVisitor& visitor) {
  if (TheNtCalls() == nullptr) return false;
  std::wstring wide;
  std::unique_ptr<CNtFolder> root;
  // A target that cannot be opened is one that cannot be listed.
  if (!WideOfAnsi(path, &wide) || CNtFolder::OpenPath(wide, &root) != CNtFolder::kOpened) {
    visitor.OnFolderUnreadable(path);
    return true;
  }
  HandleWalk walk = {stop, visitor, {}};
  walk.entered.insert(root->identity());
  WalkFolder(*root, path, walk);
  return true;
}
