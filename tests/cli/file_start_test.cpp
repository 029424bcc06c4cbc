// What the scanner reads of a file's start besides the first block, and what of it the
// engines may take from memory: for hostile headers too, never more than the headers, never
// more than was read.
#include "cli/file_start.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engines/common/byte_order.h"

namespace {

// A file's first block as read: "MZ" (unless `program` is false), e_lfanew, and at e_lfanew
// (when it lies in the block) the PE signature and a count of sections.
std::vector<uint8_t> FirstBlock(uint32_t fileSize, bool program, uint32_t lfanew,
                                uint16_t sections) {
  std::vector<uint8_t> block(fileSize < kFirstBlockSize ? fileSize : kFirstBlockSize, 0x11);
  if (program && block.size() >= 64) {
    block[0] = 'M';
    block[1] = 'Z';
    store_le32(&block[0x3C], lfanew);
  }
  if (program && uint64_t{lfanew} + 248 <= block.size()) {
    std::memcpy(&block[lfanew], "PE\0\0", 4);
    block[lfanew + 6] = static_cast<uint8_t>(sections);
    block[lfanew + 7] = static_cast<uint8_t>(sections >> 8);
  }
  return block;
}

TEST(FileStartTest, HeaderBlockAndWhatTheEnginesTakeFromMemory) {
  // Columns: the file, then the header block wanted (offset, length; 0: none), then what the
  // engines may take from the first block once the header block (whose bytes count 0x2222
  // sections) is read: all of it that lies before the end of the section table.
  struct Case {
    const char* name;
    uint32_t fileSize;
    bool program;
    uint32_t lfanew;
    uint16_t sections;
    uint64_t blockAt;
    uint32_t blockLength;
    uint32_t knownOfFirst;
  } cases[] = {
      {"no program", 10000, false, 0, 0, 0, 0, 0},
      {"headers in the first block", 10000, true, 0x80, 3, 0, 0, 0x80 + 248 + 3 * 40},
      {"section table past the block", 10000, true, 0x80, 0xFFFF, 0, 0, kFirstBlockSize},
      {"headers beyond the block", 0x3000, true, 0x1100, 0, 0x1100, kHeaderBlockSize,
       kFirstBlockSize},
      {"headers across the block's end", 9000, true, 4000, 0, 4000, kHeaderBlockSize,
       kFirstBlockSize},
      {"header block cut by the file's end", 0x1200, true, 0x1100, 0, 0x1100, 0x100,
       kFirstBlockSize},
      {"header block too short for the headers", 0x1180, true, 0x1100, 0, 0x1100, 0x80, 64},
      {"e_lfanew past the file", 10000, true, 0xFFFFFFF0, 0, 0, 0, 64},
      {"a DOS header and nothing more", 64, true, 0x40, 0, 0, 0, 64},
      {"shorter than a DOS header", 40, true, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> first = FirstBlock(c.fileSize, c.program, c.lfanew, c.sections);
    std::vector<uint8_t> header(kHeaderBlockSize, 0x22);
    FileStart start(first.data(), header.data());
    start.firstLength = static_cast<uint32_t>(first.size());
    ASSERT_EQ(start.firstLength, FirstBlockLength(c.fileSize));

    uint64_t offset = 0;
    uint32_t length = 0;
    const bool wanted = HeaderBlockWanted(start, c.fileSize, &offset, &length);
    EXPECT_EQ(wanted, c.blockLength != 0);
    if (wanted) {
      EXPECT_EQ(offset, c.blockAt);
      EXPECT_EQ(length, c.blockLength);
      EXPECT_LE(offset + length, c.fileSize);
      start.headerOffset = offset;
      start.headerLength = length;
    }

    KnownExtent known[2];
    const size_t count = HeaderExtents(start, known);
    const uint32_t knownOfFirst = count > 0 && known[0].offset == 0 ? known[0].length : 0;
    EXPECT_EQ(knownOfFirst, c.knownOfFirst);
    for (size_t i = 0; i < count; ++i) {
      // Only what was read, at the offsets it was read from.
      if (known[i].offset == 0) {
        EXPECT_EQ(known[i].bytes, start.first);
        EXPECT_LE(known[i].length, start.firstLength);
      } else {
        EXPECT_EQ(known[i].offset, start.headerOffset);
        EXPECT_EQ(known[i].bytes, start.header);
        EXPECT_LE(known[i].length, start.headerLength);
      }
    }
  }
}

// With the PE headers in the header block, the section table they count ends what the
// engines take from it.
TEST(FileStartTest, TheHeaderBlocksSectionCountEndsWhatIsTakenFromIt) {
  std::vector<uint8_t> first = FirstBlock(0x3000, true, 0x1100, 0);
  std::vector<uint8_t> header(kHeaderBlockSize, 0);
  std::memcpy(header.data(), "PE\0\0", 4);
  header[6] = 2;  // sections
  FileStart start(first.data(), header.data());
  start.firstLength = kFirstBlockSize;
  start.headerOffset = 0x1100;
  start.headerLength = kHeaderBlockSize;
  KnownExtent known[2];
  ASSERT_EQ(HeaderExtents(start, known), 2u);
  EXPECT_EQ(known[0].length, kFirstBlockSize);  // all of it lies before the headers' end
  EXPECT_EQ(known[1].offset, 0x1100u);
  EXPECT_EQ(known[1].length, 248u + 2 * 40);
}

}  // namespace
