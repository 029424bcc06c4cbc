#include "cli/file_start.h"

#include "engines/common/byte_order.h"
#include "engines/common/pe_format.h"
#include "scan/no_program.h"

namespace {

// Where the PE headers begin, when the first block holds a DOS header.
bool PeHeadersAt(const FileStart& start, uint64_t* offset) {
  if (StartsNoProgram(start.first, start.firstLength)) return false;
  *offset = le32(start.first + kDosLfanewOffset);
  return true;
}

// The PE headers' bytes, when one of the blocks holds all of them.
const uint8_t* PeHeaders(const FileStart& start, uint64_t at) {
  if (at + kNtHeadersSize <= start.firstLength) return start.first + at;
  if (start.headerLength >= kNtHeadersSize && start.headerOffset == at) return start.header;
  return nullptr;
}

// The part of [offset, offset + length) below `end`, when there is one.
bool Below(uint64_t end, uint64_t offset, const uint8_t* bytes, uint32_t length,
           KnownExtent* extent) {
  if (length == 0 || offset >= end) return false;
  const uint64_t kept = end - offset < length ? end - offset : length;
  *extent = {offset, bytes, static_cast<uint32_t>(kept)};
  return true;
}

}  // namespace

uint32_t FirstBlockLength(off_t fileSize) {
  if (fileSize <= 0) return 0;
  return fileSize < static_cast<off_t>(kFirstBlockSize) ? static_cast<uint32_t>(fileSize)
                                                        : kFirstBlockSize;
}

bool HeaderBlockWanted(const FileStart& start, off_t fileSize, uint64_t* offset, uint32_t* length) {
  uint64_t at = 0;
  if (!PeHeadersAt(start, &at) || at + kNtHeadersSize <= start.firstLength) return false;
  if (fileSize <= 0 || at >= static_cast<uint64_t>(fileSize)) return false;
  const uint64_t left = static_cast<uint64_t>(fileSize) - at;
  *offset = at;
  *length = left < kHeaderBlockSize ? static_cast<uint32_t>(left) : kHeaderBlockSize;
  return true;
}

size_t HeaderExtents(const FileStart& start, KnownExtent extents[2]) {
  uint64_t at = 0;
  if (!PeHeadersAt(start, &at)) return 0;
  // Without the PE headers at hand, only the DOS header is known to be headers.
  uint64_t end = kDosHeaderSize;
  if (const uint8_t* pe = PeHeaders(start, at)) {
    end = at + kNtHeadersSize + uint64_t{le16(pe + kNtSectionCountOffset)} * kSectionHeaderSize;
  }
  size_t count = 0;
  if (Below(end, 0, start.first, start.firstLength, &extents[count])) ++count;
  if (Below(end, start.headerOffset, start.header, start.headerLength, &extents[count])) ++count;
  return count;
}
