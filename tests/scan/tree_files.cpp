#include "tests/scan/tree_files.h"

#include "platform/win32_api.h"
#include "scan/directory_walk.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace scantree {
namespace {

#ifdef _WIN32
// The long-path form, which the wide functions accept beyond 259 characters.
std::wstring LongForm(const std::string& path) {
  // Each byte becomes one wide character of the same value. Going through unsigned char keeps
  // bytes above 127 from being sign-extended.
  std::wstring wide = L"\\\\?\\";
  for (char c : path) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return wide;
}

bool MakeDir(const std::string& path) {
  return CreateDirectoryW(LongForm(path).c_str(), nullptr) != 0;
}

bool MakeFile(const std::string& path, const std::string& content) {
  HANDLE h = CreateFileW(LongForm(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
      written == content.size();
  CloseHandle(h);
  return ok;
}

void Remove(const std::string& path, bool directory) {
  const std::wstring wide = LongForm(path);
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (directory) {
    RemoveDirectoryW(wide.c_str());
  } else {
    DeleteFileW(wide.c_str());
  }
}
#else
bool MakeDir(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

bool MakeFile(const std::string& path, const std::string& content) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  // The file is closed even after a short write, and buffered data that fails to reach the disk
  // shows up only here.
  return std::fclose(f) == 0 && ok;
}

void Remove(const std::string& path, bool directory) {
  chmod(path.c_str(), directory ? 0777 : 0666);
  if (directory) {
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}
#endif

}  // namespace

std::string Join(const std::string& dir, const std::string& name) {
  return dir + kPathSeparator + name;
}

Tree::~Tree() {
  // Contents were made after their folder, so going backwards empties each folder before its
  // removal, which needs it empty.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) Remove(it->path, it->directory);
}

bool Tree::Dir(const std::string& path) {
  if (!MakeDir(path)) return false;
  made_.push_back({path, true});
  return true;
}

bool Tree::File(const std::string& path, const std::string& content) {
  if (!MakeFile(path, content)) return false;
  made_.push_back({path, false});
  return true;
}

std::string Tree::DirOfLength(const std::string& base, size_t length) {
  std::string path = base;
  while (path.size() < length) {
    size_t name = length - path.size() - 1;  // the separator takes one
    // Never leaves a single character over, which could hold only a separator. With 102 characters
    // to go, name starts at 101 and becomes 99; the next round then adds a separator and one
    // letter.
    if (name > 100) name = name - 100 >= 2 ? 100 : name - 2;
    if (name == 0) return "";
    path = Join(path, std::string(name, 'd'));
    if (!Dir(path)) return "";
  }
  return path.size() == length ? path : "";
}

std::string ShortPath(const std::string& path) {
  char out[MAX_PATH];
  const DWORD length = GetShortPathNameA(path.c_str(), out, sizeof out);
  return length > 0 && length < sizeof out ? std::string(out, length) : std::string();
}

std::vector<Entry> ListEntries(const std::string& dir) {
  std::vector<Entry> entries;
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(Join(dir, "*.*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return entries;
  do {
    entries.push_back({entry.cFileName, (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return entries;
}

void ExpectedFiles(const std::string& dir, std::vector<std::string>* files) {
  for (const Entry& e : ListEntries(dir)) {
    // Following these two entries would recurse without end.
    if (e.name == "." || e.name == "..") continue;
    if (e.directory) {
      ExpectedFiles(Join(dir, e.name), files);
    } else {
      files->push_back(Join(dir, e.name));
    }
  }
}

}  // namespace scantree
