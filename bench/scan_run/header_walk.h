// The floor a scan run is measured against: a plain walk of the same tree with FindFirstFileA
// that opens every file and reads just what a check of its PE headers needs (the DOS header,
// the PE headers at e_lfanew, the section table, the 768 bytes at the entry point), and
// nothing else: no engines, no shell restart, no window.
#pragma once

#include <windows.h>

#include <string>

#include "bench/scan_run/repetitions.h"

namespace headerwalk {

// `length` bytes at `offset` of the file, all of them.
inline bool ReadAt(HANDLE file, DWORD offset, void* buffer, DWORD length) {
  DWORD got = 0;
  return SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) == offset &&
         ReadFile(file, buffer, length, &got, nullptr) && got == length;
}

// True when the file has PE headers, a section table and a readable entry window.
inline bool ReadHeaders(HANDLE file) {
  IMAGE_DOS_HEADER dos;
  if (!ReadAt(file, 0, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return false;
  const DWORD at = static_cast<DWORD>(dos.e_lfanew);
  IMAGE_NT_HEADERS32 nt;
  if (at > 0x7FFFFFFF || !ReadAt(file, at, &nt, sizeof nt)) return false;
  if (nt.Signature != IMAGE_NT_SIGNATURE) return false;
  IMAGE_SECTION_HEADER sections[96];
  const DWORD count = nt.FileHeader.NumberOfSections;
  if (count == 0 || count > 96) return false;
  if (!ReadAt(file, at + sizeof nt, sections, count * sizeof sections[0])) return false;
  const DWORD entry = nt.OptionalHeader.AddressOfEntryPoint;
  for (DWORD i = 0; i < count; ++i) {
    const IMAGE_SECTION_HEADER& s = sections[i];
    if (entry < s.VirtualAddress || entry - s.VirtualAddress >= s.SizeOfRawData) continue;
    BYTE window[768];
    return ReadAt(file, s.PointerToRawData + (entry - s.VirtualAddress), window, sizeof window);
  }
  return false;
}

struct Counts {
  int files = 0;
  int images = 0;
};

// Depth first, every entry that is no folder opened and read.
inline void Walk(const std::string& folder, Counts* counts) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "\\" + name;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      Walk(path, counts);
      continue;
    }
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) continue;
    ++counts->files;
    if (ReadHeaders(file)) ++counts->images;
    CloseHandle(file);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
}

struct WalkTime {
  bool ok = false;
  double seconds = 0;
};

// One walk over `root`; not ok when it did not open `files` files.
inline WalkTime TimeHeaderWalk(const std::string& root, int files) {
  WalkTime time;
  Counts counts;
  const LARGE_INTEGER start = Now();
  Walk(root, &counts);
  time.seconds = SecondsBetween(start, Now());
  time.ok = counts.files == files;
  return time;
}

}  // namespace headerwalk
