/*
 * Follows a PE file's headers by positioned reads, each placed by the one before, until the
 * section table turns the entry point into a file offset to read.
 */
#include "bench/cli/header_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

#include "engines/common/byte_order.h"
#include "engines/common/pe_format.h"

namespace {

constexpr uint32_t kMostSections = 96;
constexpr uint32_t kEntryWindow = 768;

bool ReadAt(int fd, uint8_t* buffer, uint32_t length, uint32_t offset) {
  // A short read counts as failure, so a file ending inside a header is rejected.
  return pread(fd, buffer, length, offset) == static_cast<ssize_t>(length);
}

}  // namespace

bool CheckHeaders(int fd) {
  uint8_t dos[kDosHeaderSize];
  if (!ReadAt(fd, dos, sizeof dos, 0) || le16(dos) != IMAGE_DOS_SIGNATURE) return false;
  const uint32_t peOffset = le32(dos + kDosLfanewOffset);
  uint8_t pe[kNtHeadersSize];
  // The bound keeps the 32-bit sum for the section table's offset from wrapping.
  if (peOffset > 0x7FFFFFFF || !ReadAt(fd, pe, sizeof pe, peOffset)) return false;
  if (le32(pe) != IMAGE_NT_SIGNATURE) return false;
  const uint32_t sections = le16(pe + kNtSectionCountOffset);
  // The upper limit keeps the next read inside table.
  if (sections == 0 || sections > kMostSections) return false;
  uint8_t table[kMostSections * kSectionHeaderSize];
  if (!ReadAt(fd, table, sections * kSectionHeaderSize, peOffset + kNtHeadersSize)) return false;
  const uint32_t entry = le32(pe + kNtEntryPointOffset);
  for (uint32_t i = 0; i < sections; ++i) {
    const uint8_t* s = table + i * kSectionHeaderSize;
    const uint32_t va = le32(s + kSectionVirtualAddressOffset);
    const uint32_t rawSize = le32(s + kSectionRawSizeOffset);
    const uint32_t rawOffset = le32(s + kSectionRawDataOffset);
    // Testing entry >= va first stops the unsigned subtraction wrapping; va 0x1000 and entry
    // 0x1100 read at rawOffset + 0x100.
    if (entry >= va && entry - va < rawSize) {
      uint8_t window[kEntryWindow];
      // A window cut short by the file's end still passes.
      return pread(fd, window, sizeof window, rawOffset + (entry - va)) > 0;
    }
  }
  return false;
}

bool CheckFileHeaders(const char* path, bool* image) {
  const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  *image = CheckHeaders(fd);
  close(fd);
  return true;
}
