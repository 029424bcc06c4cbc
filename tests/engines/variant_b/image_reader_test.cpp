// The image reader: section lookup, header validation in its order, the header marker and
// the entry window.
#include <cstring>

#include "tests/engines/variant_b/variant_b_fixture.h"

using namespace variant_b_test;
using testpe::PeImage;

namespace {

// Builds a header from the three values the lookup depends on, with every other field zero. The
// virtual size is twice the raw size so that a lookup using it would give visibly wrong answers:
// the section at 0x1100 with 0x400 raw bytes would then wrongly hold 0x1500.
IMAGE_SECTION_HEADER Section(uint32_t va, uint32_t rawSize, uint32_t rawOffset) {
  IMAGE_SECTION_HEADER s;
  std::memset(&s, 0, sizeof s);
  s.VirtualAddress = va;
  s.SizeOfRawData = rawSize;
  s.PointerToRawData = rawOffset;
  s.Misc.VirtualSize = rawSize * 2;  // never consulted
  return s;
}

}  // namespace

// The lookup is checked at both edges of each raw extent. For 0x1200 the distance to the first
// section is 0x200, which equals its raw size and so lies just outside; the second section takes
// it with delta 0x1200 - 0x1100 = 0x100 and file offset 0x800 + 0x100 = 0x900. The addresses
// 0x0FFF and 0x100 must not match the last section, although its end wraps round to 0x1000.
TEST(FindRawSection, RawExtentFirstMatchAndUntouchedOutputs) {
  const IMAGE_SECTION_HEADER table[] = {
      Section(0x1000, 0x200, 0x400),
      Section(0x1100, 0x400, 0x800),        // overlaps the first: the first wins
      Section(0x3000, 0, 0x1000),           // no raw data: holds nothing
      Section(0xFFFFF000, 0x2000, 0x2000),  // its end wraps past 2^32
  };
  // Columns: rva, found, index, delta, file offset.
  struct Case {
    uint32_t rva;
    bool found;
    uint32_t index, delta, offset;
  } cases[] = {
      {0x0FFF, false, 0, 0, 0},         {0x1000, true, 0, 0, 0x400},
      {0x11FF, true, 0, 0x1FF, 0x5FF},  {0x1200, true, 1, 0x100, 0x900},
      {0x1500, false, 0, 0, 0},         {0x3000, false, 0, 0, 0},
      {0xFFFFF000, true, 3, 0, 0x2000}, {0xFFFFFFFF, true, 3, 0xFFF, 0x2FFF},
      {0x00000100, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // 77 differs from every expected index, delta and offset, so a value left unwritten on success
    // fails the comparisons, and a miss can be checked for leaving all three alone.
    uint32_t index = 77, delta = 77, offset = 77;
    EXPECT_EQ(FindRawSection(table, 4, c.rva, &index, &delta, &offset), c.found)
        << std::hex << c.rva;
    if (c.found) {
      EXPECT_EQ(index, c.index) << std::hex << c.rva;
      EXPECT_EQ(delta, c.delta) << std::hex << c.rva;
      EXPECT_EQ(offset, c.offset) << std::hex << c.rva;
    } else {
      EXPECT_EQ(index + delta + offset, 3u * 77) << "outputs changed for " << std::hex << c.rva;
    }
  }
  uint32_t index = 0, delta = 0, offset = 0;
  // The first entry would hold 0x1000, so only the count of 0 can make this lookup fail.
  EXPECT_FALSE(FindRawSection(table, 0, 0x1000, &index, &delta, &offset));
}

TEST(VariantBReader, InfectedSampleIsFoundAndDescribed) {
  Sample s = MakeSample();
  EngineOnFile f(s.image.bytes());
  ASSERT_EQ(f.Detect(), "found");
  CVariantBEngine& e = *f.engine;
  EXPECT_EQ(e.m_file, INVALID_HANDLE_VALUE) << "Detect leaves the file closed";
  EXPECT_EQ(e.m_entryOffset, s.planted.entryOffset);
  // The pointer must lead into the engine's own section table, not to a separate copy of the
  // header.
  EXPECT_EQ(e.m_lastSection, &e.m_sectionTable[s.planted.lastSection]);
  EXPECT_EQ(e.m_bodyAreaOffset, s.planted.bodyAreaOffset);
  EXPECT_EQ(e.m_bodyAreaLength, s.planted.bodyAreaLength);
  // The planter gives file offsets while the engine counts from the start of the body area, hence
  // the subtraction.
  EXPECT_EQ(e.m_markerPos, s.planted.markerOffset - s.planted.bodyAreaOffset);
  // The body begins 5 bytes after the marker position and is still encrypted here; the plaintext
  // is in m_decrypted.
  EXPECT_EQ(e.m_body, e.m_bodyArea.get() + e.m_markerPos + 5);
  EXPECT_EQ(e.m_marked, 0);
  EXPECT_EQ(
      std::memcmp(e.m_decrypted.get(), s.planted.plaintext.data(), testpe::kVariantBBodyLength), 0);
  EXPECT_EQ(std::memcmp(e.m_entryWindow, s.image.bytes().data() + s.planted.entryOffset, 512), 0);
  EXPECT_EQ(e.m_fileHeader, &e.m_ntHeaders.FileHeader);
  EXPECT_EQ(e.m_optionalHeader, &e.m_ntHeaders.OptionalHeader);
}

// Each damage to an infected sample, and the result it must give. Header damage means not
// found; a file too short for what its headers promise gives a read failure.
struct Damage {
  const char* name;
  // Changes the image in place, so the caller hands over a copy.
  void (*apply)(PeImage&);
  const char* expected;
};

// Each row changes an otherwise detectable sample, so the result comes from that change alone.
// Words are stored low byte first: 0x4D5A at offset 0 gives the letters ZM. Of the two
// characteristics values, 0x0100 lacks the executable bit 0x0002, while 0x2102 has it but adds the
// DLL bit 0x2000. The last two rows must still be found, which pins down fields the reader
// deliberately tolerates.
const Damage kDamage[] = {
    {"no MZ", [](PeImage& i) { i.SetLe16(0, 0x4D5A); }, "not found"},
    {"e_lfanew past the end", [](PeImage& i) { i.SetLe32(0x3C, static_cast<uint32_t>(i.size())); },
     "ERR_READ_FAILED"},
    {"e_lfanew negative", [](PeImage& i) { i.SetLe32(0x3C, 0xFFFFFF00); }, "ERR_READ_FAILED"},
    {"e_lfanew 0xFFFFFFFF", [](PeImage& i) { i.SetLe32(0x3C, 0xFFFFFFFF); }, "ERR_READ_FAILED"},
    {"no PE signature", [](PeImage& i) { i.SetLe32(i.NtOffset(), 0x00004551); }, "not found"},
    {"foreign machine", [](PeImage& i) { i.SetLe16(i.NtOffset() + 4, 0x8664); }, "not found"},
    {"not executable", [](PeImage& i) { i.SetLe16(i.NtOffset() + 22, 0x0100); }, "not found"},
    {"a DLL", [](PeImage& i) { i.SetLe16(i.NtOffset() + 22, 0x2102); }, "not found"},
    {"native subsystem", [](PeImage& i) { i.SetLe16(i.OptionalOffset() + 68, 1); }, "not found"},
    {"no sections", [](PeImage& i) { i.SetLe16(i.NtOffset() + 6, 0); }, "not found"},
    {"zero FileAlignment", [](PeImage& i) { i.SetLe32(i.OptionalOffset() + 36, 0); }, "not found"},
    {"last section not writable",
     [](PeImage& i) { i.SetLe32(i.SectionHeaderOffset(i.SectionCount() - 1) + 36, 0x40000040); },
     "not found"},
    {"entry point beyond its section's raw data",
     [](PeImage& i) {
       i.SetLe32(i.SectionHeaderOffset(0) + 8, 0x4000);  // virtual size covers it, raw does not
       // With kTextRaw at 0x1000 this is 0x2000, the first address past the raw data of a section
       // at 0x1000.
       i.SetLe32(i.OptionalOffset() + 16, 0x1000 + kTextRaw);
     },
     "not found"},
    {"entry point in no section", [](PeImage& i) { i.SetLe32(i.OptionalOffset() + 16, 0x100); },
     "not found"},
    {"entry point 511 bytes before the end",
     [](PeImage& i) {
       const unsigned last = i.SectionCount() - 1u;
       testpe::SectionLayout s = i.Section(last);
       // The address lies inside the section's raw data, so the lookup succeeds, but the 512-byte
       // entry window is one byte longer than what remains.
       i.SetLe32(i.OptionalOffset() + 16, s.virtualAddress + s.rawSize - 511);
     },
     "ERR_READ_FAILED"},
    {"section table cut by the end of the file",
     [](PeImage& i) { i.bytes().resize(i.SectionHeaderOffset(2) + 39); }, "ERR_READ_FAILED"},
    {"optional header size 0x60 is ignored", [](PeImage& i) { i.SetLe16(i.NtOffset() + 20, 0x60); },
     "found"},
    {"optional header magic is not checked",
     [](PeImage& i) { i.SetLe16(i.OptionalOffset(), 0x020B); }, "found"},
};

TEST(VariantBReader, HeaderValidation) {
  const Sample s = MakeSample();
  for (const Damage& d : kDamage) {
    // A fresh copy for each row keeps one damage from carrying over into the next.
    PeImage image = s.image;
    d.apply(image);
    EXPECT_EQ(DetectBytes(image.bytes()), d.expected) << d.name;
  }
}

// One byte short of the 64-byte DOS header is a read failure; a complete header without MZ is an
// ordinary miss.
TEST(VariantBReader, ShortFiles) {
  const std::vector<uint8_t> sixtyThree(63, 0);
  EXPECT_EQ(DetectBytes(sixtyThree), "ERR_READ_FAILED");
  std::vector<uint8_t> sixtyFour(64, 0);
  EXPECT_EQ(DetectBytes(sixtyFour), "not found");
  sixtyFour[0] = 'M';
  sixtyFour[1] = 'Z';
  EXPECT_EQ(DetectBytes(sixtyFour), "ERR_READ_FAILED") << "e_lfanew 0 and no 248 bytes to read";
}

TEST(VariantBReader, HeaderMarkerFields) {
  using testpe::VariantBMarker;
  // Columns: field set by the planter, or a near miss written afterwards; expected m_marked.
  struct Case {
    const char* name;
    VariantBMarker marker;
    // Null where the planter sets the field itself. The near misses hold 0xC3D5 in only one half
    // of a 32-bit field, or in a section header other than the first, so a 16-bit comparison or a
    // walk over all sections would show up as a wrong 1.
    void (*nearMiss)(PeImage&);
    int32_t marked;
  } cases[] = {
      {"none", VariantBMarker::kNone, nullptr, 0},
      {"NumberOfSymbols", VariantBMarker::kNumberOfSymbols, nullptr, 1},
      {"PointerToLinenumbers", VariantBMarker::kPointerToLinenumbers, nullptr, 1},
      {"NumberOfLinenumbers", VariantBMarker::kNumberOfLinenumbers, nullptr, 1},
      {"NumberOfSymbols is 32 bits", VariantBMarker::kNone,
       [](PeImage& i) { i.SetLe32(i.NtOffset() + 16, 0x0001C3D5); }, 0},
      {"PointerToLinenumbers is 32 bits", VariantBMarker::kNone,
       [](PeImage& i) { i.SetLe32(i.SectionHeaderOffset(0) + 28, 0xC3D50000); }, 0},
      {"marker in the second section header", VariantBMarker::kNone,
       [](PeImage& i) { i.SetLe16(i.SectionHeaderOffset(1) + 34, 0xC3D5); }, 0},
  };
  for (const Case& c : cases) {
    testpe::VariantBInfection inf;
    inf.marker = c.marker;
    Sample s = MakeSample(inf);
    // Runs after planting, so that the planter cannot overwrite the near miss.
    if (c.nearMiss != nullptr) c.nearMiss(s.image);
    EngineOnFile f(s.image.bytes());
    // The marker has no say in detection: the sample is found with or without it, and only
    // m_marked differs.
    EXPECT_EQ(f.Detect(), "found") << c.name;
    EXPECT_EQ(f.engine->m_marked, c.marked) << c.name;
  }
}

TEST(VariantBReader, UnusablePathsFailToOpen) {
  const Sample s = MakeSample();
  testfs::TempDir dir;
  // A path of 260 characters is kept; one of 261 is refused, never cut or written past.
  std::string path = dir.File("");
  // The folder's own path has to be shorter than 260 characters, since the subtraction is
  // unsigned.
  path.append(260 - path.size(), 'a');
  const bool made = testfs::WriteAll(path, s.image.bytes());  // may exceed the system's limit
  CVariantBEngine longest(path.c_str());
  // Holding 260 characters takes room for 261, counting the terminating zero.
  EXPECT_EQ(std::strlen(longest.m_path), 260u);
  // The length check above needs no file; detection is tried only where the system let the file be
  // created.
  if (made) {
    EXPECT_STREQ(VariantBResultName(longest.Detect()), "found");
  }

  const std::string tooLong = path + "a";
  CVariantBEngine refused(tooLong.c_str());
  // A refused path is left empty, so the failure surfaces later, when Detect tries to open it.
  EXPECT_EQ(refused.m_path[0], '\0');
  EXPECT_STREQ(VariantBResultName(refused.Detect()), "ERR_OPEN_FAILED");

  CVariantBEngine none(nullptr);
  EXPECT_STREQ(VariantBResultName(none.Detect()), "ERR_OPEN_FAILED");
  CVariantBEngine missing(dir.File("missing.exe").c_str());
  EXPECT_STREQ(VariantBResultName(missing.Detect()), "ERR_OPEN_FAILED");
}
