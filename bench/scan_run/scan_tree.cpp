#include "bench/scan_run/scan_tree.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// 10 folders of 4 folders each, every one of these holding 25 PE copies and 50 other files:
// 3000 files in 50 folders, files and folders mixed at two levels.
const int kTopFolders = 10;
const int kSubFolders = 4;
const int kPePerFolder = 25;
const int kOthersPerFolder = 50;
// Larger system files would make the tree large without adding files.
const DWORD kLargestPe = 512 * 1024;

bool StartsWithMz(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char magic[2] = {};
  const bool mz = std::fread(magic, 1, 2, f) == 2 && magic[0] == 'M' && magic[1] == 'Z';
  std::fclose(f);
  return mz;
}

struct PeSource {
  std::string path;
  std::string name;
  DWORD size;
};

// The system folder's PE files up to kLargestPe, in listing order.
std::vector<PeSource> SystemPeFiles() {
  std::vector<PeSource> files;
  char system[MAX_PATH] = "";
  const UINT n = GetSystemDirectoryA(system, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return files;
  const std::string dir = std::string(system) + "\\";
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return files;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (fd.nFileSizeHigh != 0 || fd.nFileSizeLow > kLargestPe) continue;
    const std::string path = dir + fd.cFileName;
    if (StartsWithMz(path)) files.push_back({path, fd.cFileName, fd.nFileSizeLow});
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return files;
}

// Small files of 64 to 4159 bytes: text for even numbers, arbitrary bytes for odd ones (never
// beginning with "MZ"), the same for every run of the benchmark.
std::vector<uint8_t> OtherFileBytes(int number) {
  uint32_t state = 2166136261u ^ static_cast<uint32_t>(number);
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 24;
  };
  const size_t size = 64 + (next() << 4) + (next() & 15);
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) {
    bytes[i] =
        (number % 2 == 0) ? static_cast<uint8_t>('a' + next() % 26) : static_cast<uint8_t>(next());
  }
  if (bytes[0] == 'M') bytes[0] = 'm';
  return bytes;
}

}  // namespace

CScanTree::CScanTree() {
  const std::vector<PeSource> sources = SystemPeFiles();
  if (sources.empty()) return;
  size_t nextPe = 0;
  int nextOther = 0;
  for (int top = 0; top < kTopFolders; ++top) {
    const std::string topDir = m_dir.File("folder" + std::to_string(top));
    if (!CreateDirectoryA(topDir.c_str(), nullptr)) return;
    for (int sub = 0; sub < kSubFolders; ++sub) {
      const std::string dir = topDir + "\\sub" + std::to_string(sub);
      if (!CreateDirectoryA(dir.c_str(), nullptr)) return;
      for (int i = 0; i < kPePerFolder; ++i) {
        const PeSource& source = sources[nextPe++ % sources.size()];
        const std::string copy = dir + "\\" + std::to_string(i) + "_" + source.name;
        if (!CopyFileA(source.path.c_str(), copy.c_str(), FALSE)) return;
        // Copies keep the source's attributes; the tree must be removable afterwards.
        SetFileAttributesA(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
        ++m_peFiles;
        m_bytes += source.size;
      }
      for (int i = 0; i < kOthersPerFolder; ++i) {
        const std::vector<uint8_t> bytes = OtherFileBytes(nextOther++);
        const std::string file = dir + "\\note" + std::to_string(i) + ".dat";
        if (!testfs::WriteAll(file, bytes)) return;
        ++m_otherFiles;
        m_bytes += static_cast<double>(bytes.size());
      }
    }
  }
  m_made = true;
}
