// The scanner benchmark's reference: walks the folders as quelder-scan does (regular files
// only, no links followed) and, for each file, opens it and reads just what a PE header
// check needs: the DOS header, the PE headers at e_lfanew, the section table, and the
// 768-byte window at the entry point. One thread.
//
//   qc_header_reader PATH...
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "engines/common/byte_order.h"
#include "engines/common/pe_format.h"

namespace {

constexpr uint32_t kMostSections = 96;
constexpr uint32_t kEntryWindow = 768;

uint64_t g_files = 0;
uint64_t g_images = 0;

bool ReadAt(int fd, uint8_t* buffer, uint32_t length, uint32_t offset) {
  return pread(fd, buffer, length, offset) == static_cast<ssize_t>(length);
}

// True when the file has a readable PE header, section table and entry window.
bool CheckHeaders(int fd) {
  uint8_t dos[kDosHeaderSize];
  if (!ReadAt(fd, dos, sizeof dos, 0) || le16(dos) != IMAGE_DOS_SIGNATURE) return false;
  const uint32_t peOffset = le32(dos + kDosLfanewOffset);
  uint8_t pe[kNtHeadersSize];
  if (peOffset > 0x7FFFFFFF || !ReadAt(fd, pe, sizeof pe, peOffset)) return false;
  if (le32(pe) != IMAGE_NT_SIGNATURE) return false;
  const uint32_t sections = le16(pe + kNtSectionCountOffset);
  if (sections == 0 || sections > kMostSections) return false;
  uint8_t table[kMostSections * kSectionHeaderSize];
  if (!ReadAt(fd, table, sections * kSectionHeaderSize, peOffset + kNtHeadersSize)) return false;
  const uint32_t entry = le32(pe + kNtEntryPointOffset);
  for (uint32_t i = 0; i < sections; ++i) {
    const uint8_t* s = table + i * kSectionHeaderSize;
    const uint32_t va = le32(s + kSectionVirtualAddressOffset);
    const uint32_t rawSize = le32(s + kSectionRawSizeOffset);
    const uint32_t rawOffset = le32(s + kSectionRawDataOffset);
    if (entry >= va && entry - va < rawSize) {
      uint8_t window[kEntryWindow];
      return pread(fd, window, sizeof window, rawOffset + (entry - va)) > 0;
    }
  }
  return false;
}

int Visit(const char* path, const struct stat* st, int type, struct FTW*) {
  if (type != FTW_F || !S_ISREG(st->st_mode)) return 0;
  const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return 0;
  ++g_files;
  if (CheckHeaders(fd)) ++g_images;
  close(fd);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 1; i < argc; ++i) nftw(argv[i], Visit, 64, FTW_PHYS);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("files %llu images %llu seconds %.3f files_per_second %.0f\n",
              static_cast<unsigned long long>(g_files), static_cast<unsigned long long>(g_images),
              seconds, seconds > 0 ? static_cast<double>(g_files) / seconds : 0.0);
  return 0;
}
