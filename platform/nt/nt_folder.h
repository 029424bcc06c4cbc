// A folder that the walk holds open on the NT family: its entries are listed through the
// handle and opened relative to it, so that renaming or swapping a folder above it, or the
// folder itself, changes nothing about which files the walk reaches.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/file_identity.h"
#include "platform/nt/nt_handle.h"

// One entry as the listing gives it.
struct ListedEntry {
  std::wstring name;
  std::wstring shortName;  // empty when the volume gave none
  DWORD attributes = 0;
  DWORD reparseTag = 0;   // for a reparse point; 0 where the system left it unset
  bool hasIndex = false;  // systems before XP, and some network volumes, list no index
  uint64_t index = 0;
};

class CNtFolder {
 public:
  enum Opened {
    kOpened,
    kLink,     // a junction, a symbolic link or a mounted volume: not entered
    kChanged,  // not the folder the listing showed: swapped since
    kFailed,   // missing, or refused
  };

  // The walk's root, by its full Win32 path; a link there is followed (the chosen folder is
  // walked wherever it leads).
  static Opened OpenPath(const std::wstring& path, std::unique_ptr<CNtFolder>* folder);

  // `entry` of this folder, never through a link.
  Opened OpenChild(const ListedEntry& entry, std::unique_ptr<CNtFolder>* child) const;

  // Every entry, in the order the file system lists them, "." and ".." included; stops when
  // `each` returns false. False when the folder could not be listed, or not to its end.
  bool List(const std::function<bool(const ListedEntry&)>& each) const;

  HANDLE handle() const { return m_handle.get(); }
  const FileIdentity& identity() const { return m_identity; }
  // The name the system gives the folder (queried once): what a file opened below it must
  // be named after.
  bool Name(std::wstring* name) const;

 private:
  CNtFolder(HANDLE handle, const FileIdentity& identity) : m_handle(handle), m_identity(identity) {}

  CNtHandle m_handle;
  FileIdentity m_identity;
  mutable bool m_nameAsked = false;
  mutable bool m_nameKnown = false;
  mutable std::wstring m_name;
};
