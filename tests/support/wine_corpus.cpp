/*
 * Gathers paths from a directory scan on Windows builds or from dpkg's file list elsewhere, and
 * keeps those whose first two bytes are MZ.
 */
#include "tests/support/wine_corpus.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

namespace testfs {
namespace {

bool StartsWithMz(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char magic[2] = {};
  // A file shorter than two bytes fails the count check, so it is no match.
  bool mz = std::fread(magic, 1, 2, f) == 2 && magic[0] == 'M' && magic[1] == 'Z';
  std::fclose(f);
  return mz;
}

}  // namespace

std::vector<std::string> WinePeCorpus() {
  std::vector<std::string> files;
#ifdef _WIN32
  const std::string dir = "Z:\\usr\\lib\\i386-linux-gnu\\wine\\i386-windows\\";
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return files;
  do {
    // In a do-while, continue still evaluates the condition, so the scan moves on to the next
    // entry.
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string path = dir + fd.cFileName;
    if (StartsWithMz(path)) files.push_back(path);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
#else
  FILE* list = popen("dpkg -L wine32:i386 libwine:i386 2>/dev/null", "r");
  if (list == nullptr) return files;
  char line[4096];
  while (std::fgets(line, sizeof line, list) != nullptr) {
    // fgets keeps the newline, which would make fopen look for a different name.
    std::string path = line;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    // dpkg also lists directories; reading one fails, which drops it here.
    if (!path.empty() && path[0] == '/' && StartsWithMz(path)) files.push_back(path);
  }
  pclose(list);
#endif
  return files;
}

}  // namespace testfs
