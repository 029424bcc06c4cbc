// The section map: which headers it accepts, and where it maps RVAs.
#include "engines/variant_a/section_map.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/engines/variant_a/variant_a_fixture.h"
#include "tests/support/pe_image.h"
#include "tests/support/test_files.h"

using testpe::ImageLayout;
using testpe::PeImage;
using testpe::SectionLayout;

namespace {

bool ReadHeadersOf(const std::vector<uint8_t>& bytes, CSectionMap* map) {
  return variant_a_test::WithReadStream(bytes, [map](FILE* f) { return map->ReadHeaders(f); });
}

std::vector<uint8_t> TwoSections() { return PeImage::Build(testpe::TwoSectionLayout()).bytes(); }

}  // namespace

// Columns: what is done to a valid two-section image, whether ReadHeaders accepts it.
struct HeaderCase {
  const char* name;
  void (*damage)(std::vector<uint8_t>&);
  bool accepted;
};

const HeaderCase kHeaderCases[] = {
    {"valid", [](std::vector<uint8_t>&) {}, true},
    {"63 bytes", [](std::vector<uint8_t>& b) { b.resize(63); }, false},
    {"64 bytes only", [](std::vector<uint8_t>& b) { b.resize(64); }, false},
    {"ZM accepted",
     [](std::vector<uint8_t>& b) {
       b[0] = 'Z';
       b[1] = 'M';
     },
     true},
    {"other magic",
     [](std::vector<uint8_t>& b) {
       b[0] = 'M';
       b[1] = 'Y';
     },
     false},
    {"e_lfanew at end of file",
     [](std::vector<uint8_t>& b) {
       uint32_t n = static_cast<uint32_t>(b.size());
       b[0x3C] = static_cast<uint8_t>(n);
       b[0x3D] = static_cast<uint8_t>(n >> 8);
       b[0x3E] = b[0x3F] = 0;
     },
     false},
    {"e_lfanew 2^31 - 16 (far past the end)",
     [](std::vector<uint8_t>& b) {
       b[0x3C] = 0xF0;
       b[0x3D] = 0xFF;
       b[0x3E] = 0xFF;
       b[0x3F] = 0x7F;
     },
     false},
    {"PE headers cut at 247 bytes", [](std::vector<uint8_t>& b) { b.resize(0x80 + 247); }, false},
    {"bad PE signature", [](std::vector<uint8_t>& b) { b[0x81] = 'X'; }, false},
    {"section table cut short", [](std::vector<uint8_t>& b) { b.resize(0x80 + 248 + 40 + 39); },
     false},
};

TEST(SectionMapHeaders, AcceptsOnlyCompleteHeaders) {
  for (const HeaderCase& c : kHeaderCases) {
    std::vector<uint8_t> bytes = TwoSections();
    c.damage(bytes);
    CSectionMap map;
    EXPECT_EQ(ReadHeadersOf(bytes, &map), c.accepted) << c.name;
  }
}

TEST(SectionMapHeaders, ReadsTheFieldsItUses) {
  ImageLayout layout = testpe::TwoSectionLayout(0x1000, 0x2000);
  layout.entryPointRva = 0x1234;
  layout.imageBase = 0x10000000;
  CSectionMap map;
  ASSERT_TRUE(ReadHeadersOf(PeImage::Build(layout).bytes(), &map));
  EXPECT_EQ(map.m_entryPointRva, 0x1234u);
  EXPECT_EQ(map.m_imageBase, 0x10000000u);
  EXPECT_EQ(map.m_sectionCount, 2u);
  EXPECT_EQ(map.m_rawOffset[1], 0x1400u);
  EXPECT_EQ(map.m_virtualAddress[1], 0x2000u);
  EXPECT_EQ(map.m_rawSize[1], 0x2000u);
  EXPECT_EQ(map.m_lowestVirtualAddress, 0x1000u);
}

// A negative e_lfanew makes the seek fail; the read goes on where the stream was, right
// behind the DOS header, identically in both builds.
TEST(SectionMapHeaders, NegativeLfanewReadsOnBehindTheDosHeader) {
  ImageLayout layout = testpe::TwoSectionLayout();
  layout.lfanew = 64;
  std::vector<uint8_t> bytes = PeImage::Build(layout).bytes();
  for (uint32_t lfanew : {0xFFFFFFFFu, 0x80000000u}) {
    for (uint32_t k = 0; k < 4; ++k) bytes[0x3C + k] = static_cast<uint8_t>(lfanew >> (8 * k));
    CSectionMap map;
    EXPECT_TRUE(ReadHeadersOf(bytes, &map)) << std::hex << lfanew;
    EXPECT_EQ(map.m_sectionCount, 2u);
  }
}

TEST(SectionMapHeaders, NoSectionsMapsEveryRvaToItself) {
  ImageLayout layout;
  layout.sections.clear();
  layout.fileSize = 0x200;
  CSectionMap map;
  ASSERT_TRUE(ReadHeadersOf(PeImage::Build(layout).bytes(), &map));
  EXPECT_EQ(map.m_lowestVirtualAddress, 0xFFFFFFFFu);
  uint32_t index = 77;
  EXPECT_EQ(map.RvaToFileOffset(0x12345678, &index), 0x12345678u);
  EXPECT_EQ(map.RvaToFileOffset(0xFFFFFFFE, &index), 0xFFFFFFFEu);
  EXPECT_EQ(map.RvaToFileOffset(0xFFFFFFFF, &index), 0u);
  EXPECT_EQ(index, 77u);
}

// More sections than the table holds: all headers must be there, only the first 64 map,
// and the lowest address counts from all. 300 headers are read in more than one batch.
TEST(SectionMapHeaders, KeepsTheFirst64Sections) {
  ImageLayout layout;
  layout.lfanew = 0x40;
  for (uint32_t i = 0; i < 300; ++i) {
    layout.sections.push_back(
        SectionLayout{"s", 0x10000 + 0x1000 * i, 0x1000, 0x4000, 0x100, testpe::kScnData});
  }
  layout.sections.back().virtualAddress = 0x8000;
  std::vector<uint8_t> bytes = PeImage::Build(layout).bytes();
  CSectionMap map;
  ASSERT_TRUE(ReadHeadersOf(bytes, &map));
  EXPECT_EQ(map.m_sectionCount, 300u);
  EXPECT_EQ(map.StoredSectionCount(), 64u);
  EXPECT_EQ(map.m_lowestVirtualAddress, 0x8000u);
  for (uint32_t i : {0u, 63u}) {
    uint32_t index = 99;
    EXPECT_EQ(map.RvaToFileOffset(0x10000 + 0x1000 * i + 5, &index), 0x4005u) << i;
    EXPECT_EQ(index, i);
  }
  uint32_t index = 99;
  EXPECT_EQ(map.RvaToFileOffset(0x10000 + 0x1000 * 64 + 5, &index), 0u);

  bytes.resize(0x40 + 248 + 40 * 299 + 10);  // the last header cut short
  EXPECT_FALSE(ReadHeadersOf(bytes, &map));
}

// Columns: RVA, expected offset, expected index (unchanged means the sentinel stays).
struct MapCase {
  uint32_t rva;
  uint32_t offset;
  uint32_t index;
};

TEST(SectionMapRva, MapsByRawExtentLastSectionWins) {
  ImageLayout layout;
  layout.sections = {
      SectionLayout{"a", 0x1000, 0x3000, 0x400, 0x1000, testpe::kScnCode},
      SectionLayout{"b", 0x1800, 0x1000, 0x2000, 0x400, testpe::kScnData},  // overlaps a
      SectionLayout{"c", 0x4000, 0x1000, 0x3000, 0, testpe::kScnData},      // no raw data
  };
  layout.fileSize = 0x3000;
  CSectionMap map;
  ASSERT_TRUE(ReadHeadersOf(PeImage::Build(layout).bytes(), &map));
  const uint32_t kUnchanged = 99;
  const MapCase cases[] = {
      {0x0FFF, 0x0FFF, kUnchanged},  // header area: one to one, index untouched
      {0x0000, 0x0000, kUnchanged}, {0x1000, 0x0400, 0},
      {0x17FF, 0x0BFF, 0},          {0x1800, 0x2000, 1},  // both hold it: the later one wins
      {0x1BFF, 0x23FF, 1},          {0x1C00, 0x1000, 0},
      {0x1FFF, 0x13FF, 0},          {0x2000, 0, kUnchanged},  // end of a's raw data: outside
      {0x2800, 0, kUnchanged},  // inside a's virtual size, beyond its raw data
      {0x4000, 0, kUnchanged},  // a section without raw data holds nothing
  };
  for (const MapCase& c : cases) {
    uint32_t index = kUnchanged;
    EXPECT_EQ(map.RvaToFileOffset(c.rva, &index), c.offset) << std::hex << c.rva;
    EXPECT_EQ(index, c.index) << std::hex << c.rva;
  }
}

// A section whose address plus size wraps past 2^32 holds nothing above the wrap point.
TEST(SectionMapRva, WrappingSectionEnd) {
  ImageLayout layout;
  layout.sections = {SectionLayout{"w", 0xFFFFF000, 0x2000, 0x400, 0x2000, testpe::kScnData}};
  layout.fileSize = 0x600;
  CSectionMap map;
  ASSERT_TRUE(ReadHeadersOf(PeImage::Build(layout).bytes(), &map));
  uint32_t index = 5;
  EXPECT_EQ(map.RvaToFileOffset(0xFFFFF800, &index), 0u);
  EXPECT_EQ(index, 5u);
  EXPECT_EQ(map.RvaToFileOffset(0x00000800, &index), 0x800u);  // below the lowest: itself
}
