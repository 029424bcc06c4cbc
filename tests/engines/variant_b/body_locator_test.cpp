// The body locator: the four instruction forms at their position limits, the chain from the
// cell to the last section, the rounded and capped body area, and the marker call.
#include <cstring>

#include "tests/engines/variant_b/variant_b_fixture.h"

using namespace variant_b_test;
using testpe::PeImage;
using testpe::VariantBInfection;
using testpe::VariantBInstruction;

TEST(VariantBLocator, InstructionFormsAtTheirPositionLimits) {
  // Columns: instruction, position in the entry window, expected result.
  struct Case {
    VariantBInstruction instruction;
    uint32_t pos;
    const char* expected;
  } cases[] = {
      {VariantBInstruction::kMovEax, 0, "found"},
      {VariantBInstruction::kMovEax, 507, "found"},
      {VariantBInstruction::kMovEdx, 0, "found"},
      {VariantBInstruction::kMovEdx, 506, "found"},
      {VariantBInstruction::kMovEcx, 250, "found"},
      {VariantBInstruction::kMovEcx, 506, "found"},
      {VariantBInstruction::kPushDword, 1, "found"},
      {VariantBInstruction::kPushDword, 506, "found"},
  };
  for (const Case& c : cases) {
    VariantBInfection inf;
    inf.instruction = c.instruction;
    inf.instructionPos = c.pos;
    const Sample s = MakeSample(inf);
    EXPECT_EQ(DetectBytes(s.image.bytes()), c.expected)
        << static_cast<int>(c.instruction) << " at " << c.pos;
  }
}

TEST(VariantBLocator, PatternsThatAreNoCandidates) {
  const Sample s = MakeSample();
  const uint32_t entry = s.planted.entryOffset;
  const uint32_t pos = 3;  // where the planter put A1 <cell>
  // Columns: case, the two bytes that replace A1 and the address's first byte.
  struct Case {
    const char* name;
    uint8_t op, modrm;
  } cases[] = {
      {"8B 05, the other encoding of mov eax", 0x8B, 0x05},
      {"8B 1D, mov ebx", 0x8B, 0x1D},
      {"FF 15, an indirect call", 0xFF, 0x15},
  };
  for (const Case& c : cases) {
    PeImage image = s.image;
    const uint32_t cell = image.Le32(entry + pos + 1);
    image.bytes()[entry + pos] = c.op;
    image.bytes()[entry + pos + 1] = c.modrm;
    image.SetLe32(entry + pos + 2, cell);
    EXPECT_EQ(DetectBytes(image.bytes()), "not found") << c.name;
  }
  // The two-byte forms at 507 would take their address's last byte from beyond the window.
  // Bytes 509..511 hold the cell address's low three bytes and its top byte is 0, so an
  // engine that looked one byte too far (into whatever follows the window, here the low
  // byte of an entry offset of 0x400) would follow it.
  ASSERT_EQ(entry & 0xFF, 0u);
  for (uint8_t op : {uint8_t{0x8B}, uint8_t{0xFF}}) {
    PeImage image = s.image;
    const uint32_t cell = image.Le32(entry + pos + 1);
    ASSERT_EQ(cell >> 24, 0u);
    image.Fill(entry, 0x90, 512);
    image.bytes()[entry + 507] = op;
    image.bytes()[entry + 508] = op == 0x8B ? 0x15 : 0x35;
    for (uint32_t k = 0; k < 3; ++k)
      image.bytes()[entry + 509 + k] = static_cast<uint8_t>(cell >> (8 * k));
    EXPECT_EQ(DetectBytes(image.bytes()), "not found");
  }
  PeImage none = s.image;
  none.Fill(entry, 0x90, 512);
  EXPECT_EQ(DetectBytes(none.bytes()), "not found") << "no pattern at all";
}

TEST(VariantBLocator, BrokenChainsLetTheScanGoOn) {
  const Sample s = MakeSample();
  const uint32_t entry = s.planted.entryOffset;
  const uint32_t imageBase = s.image.ImageBase();
  const uint32_t realCell = s.image.Le32(entry + 3 + 1);
  // A cell in .data whose value points into .text; a cell outside every section; a cell in
  // .data pointing into the last section's gap beyond its raw data. Each stands in front of
  // the real instruction at 3... which moves to 40.
  PeImage image = s.image;
  const uint32_t data = s.image.Section(1).rawOffset;
  const uint32_t dataVa = s.image.Section(1).virtualAddress;
  image.SetLe32(data, imageBase + 0x1000);          // .text: not the last section
  image.SetLe32(data + 4, imageBase + 0x7FFF0000);  // nowhere
  image.Fill(entry, 0x90, 512);
  image.bytes()[entry + 0] = 0xA1;
  image.SetLe32(entry + 1, imageBase + dataVa);  // -> cell -> .text
  image.bytes()[entry + 5] = 0xFF;
  image.bytes()[entry + 6] = 0x35;
  image.SetLe32(entry + 7, imageBase + dataVa + 4);  // -> cell -> nowhere
  image.bytes()[entry + 11] = 0xA1;
  image.SetLe32(entry + 12, imageBase + 0x00F00000);  // no cell
  image.bytes()[entry + 40] = 0x8B;
  image.bytes()[entry + 41] = 0x0D;
  image.SetLe32(entry + 42, realCell);
  EngineOnFile f(image.bytes());
  EXPECT_EQ(f.Detect(), "found");
}

TEST(VariantBLocator, LaterCandidateAfterAFailedKeySearch) {
  // A first candidate whose chain reaches a marker call and a body with a wrong checksum
  // (in a second body area further into the enlarged last section), then the real one.
  VariantBInfection inf;
  inf.instructionPos = 100;
  Sample s = MakeSample(inf);
  const uint32_t entry = s.planted.entryOffset;
  const uint32_t imageBase = s.image.ImageBase();
  const uint32_t sectionVa = s.image.Section(s.planted.lastSection).virtualAddress;
  PeImage image = s.image;
  const uint32_t extra = 0x8000;
  const uint32_t oldEnd = static_cast<uint32_t>(image.size());
  image.bytes().resize(oldEnd + extra, 0x5A);
  testpe::SectionLayout last = image.Section(s.planted.lastSection);
  last.rawSize += extra;
  last.virtualSize += extra;
  image.SetSection(s.planted.lastSection, last);
  const uint32_t decoyArea = oldEnd;  // aligned: the section's raw size was aligned
  std::vector<uint8_t> body = testpe::VariantBEncrypt(
      testpe::VariantBPlaintext(s.planted.restored, false, 1, false), 1, 5, 0x1BADB002, 0x9E3779B9);
  const uint8_t call[5] = {0xE8, 0x04, 0x72, 0x00, 0x00};
  image.Put(decoyArea + 9, call, 5);
  image.Put(decoyArea + 14, body.data(), body.size());
  const uint32_t decoyCell = decoyArea + extra - 4;
  image.SetLe32(decoyCell, imageBase + sectionVa + (decoyArea - last.rawOffset));
  image.bytes()[entry + 20] = 0xA1;
  image.SetLe32(entry + 21, imageBase + sectionVa + (decoyCell - last.rawOffset));

  EngineOnFile f(image.bytes());
  ASSERT_EQ(f.Detect(), "found");
  EXPECT_EQ(f.engine->m_bodyAreaOffset, s.planted.bodyAreaOffset) << "the real area decided";
  EXPECT_EQ(f.engine->m_markerPos, 0x21u);
}

TEST(VariantBLocator, BodyAreaRoundedDownToFileAlignment) {
  // Columns: FileAlignment, where the target lies from the section's start.
  struct Case {
    uint32_t alignment, targetInSection;
  } cases[] = {{0x200, 0}, {0x200, 0x1FF}, {0x1000, 0x301}, {1, 0}, {0x10, 0xF}};
  for (const Case& c : cases) {
    testpe::ImageLayout layout = testpe::TwoSectionLayout(kTextRaw, kDataRaw);
    layout.fileAlignment = c.alignment;
    VariantBInfection inf;
    inf.targetInSection = c.targetInSection;
    inf.markerPos = c.targetInSection + 3;  // behind the target, inside the first 1019 bytes
    const Sample s = MakeSample(inf, layout);
    EngineOnFile f(s.image.bytes());
    EXPECT_EQ(f.Detect(), "found") << c.alignment << "/" << c.targetInSection;
    EXPECT_EQ(f.engine->m_bodyAreaOffset, s.planted.bodyAreaOffset) << c.alignment;
    EXPECT_EQ(f.engine->m_bodyAreaOffset % c.alignment, 0u);
  }
}

TEST(VariantBLocator, UnalignedSectionStartRoundsIntoTheBytesBeforeIt) {
  VariantBInfection inf;
  inf.rawShift = 0x80;
  inf.targetInSection = 0x10;
  inf.markerPos = 0x90;
  const Sample s = MakeSample(inf);
  EngineOnFile f(s.image.bytes());
  ASSERT_EQ(f.Detect(), "found");
  EXPECT_EQ(f.engine->m_bodyAreaOffset, s.planted.sectionRawOffset - 0x80);
  EXPECT_EQ(f.engine->m_markerPos, 0x90u);
}

TEST(VariantBLocator, MarkerPositionsAndAreaLengths) {
  // Columns: marker position, section raw size (0: enough), tail, expected, expected length.
  struct Case {
    const char* name;
    uint32_t markerPos, rawSize, tail;
    const char* expected;
    uint32_t length;
  } cases[] = {
      {"marker at 0", 0, 0, 64, "found", 29188 + 5 + 64 + 0x200 - (29188 + 5 + 64) % 0x200},
      {"marker at 1018", 1018, 0, 4, "found", 30212},
      {"marker at 1019", 1019, 0, 4, "not found", 30212},
      {"area capped at 30212", 0, 0, 0x4000, "found", 30212},
      {"area of 29192 bytes", 0, 29192, 0, "not found", 29192},
      {"area of 29193 bytes, body to its end", 0, 29193 + 4, 0, "found", 29197},
      {"area of 29187 bytes", 0, 29187, 0, "not found", 0},
  };
  for (const Case& c : cases) {
    testpe::ImageLayout layout = testpe::TwoSectionLayout(kTextRaw, kDataRaw);
    VariantBInfection inf;
    inf.markerPos = c.markerPos;
    inf.rawSize = c.rawSize;
    inf.tailBytes = c.tail;
    const Sample s = MakeSample(inf, layout);
    EngineOnFile f(s.image.bytes());
    EXPECT_EQ(f.Detect(), c.expected) << c.name;
    if (c.length != 0) {
      EXPECT_EQ(f.engine->m_bodyAreaLength, c.length) << c.name;
    }
  }
}

TEST(VariantBLocator, FirstMarkerCallIsTheOnlyOneTried) {
  VariantBInfection inf;
  inf.markerPos = 0x40;
  Sample s = MakeSample(inf);
  const uint8_t call[5] = {0xE8, 0x04, 0x72, 0x00, 0x00};
  s.image.Put(s.planted.bodyAreaOffset + 0x10, call, 5);  // an earlier call, garbage behind it
  EXPECT_EQ(DetectBytes(s.image.bytes()), "not found");
}

// The section's raw data claims more than the file holds. The area is what could be read:
// a body wholly inside it is found, one cut by the end of the file is not.
TEST(VariantBLocator, FileEndsBeforeTheSectionDoes) {
  VariantBInfection inf;
  inf.tailBytes = 0x100;
  inf.cellRva = 0x2000;  // in .data, so that the cut leaves the chain whole
  Sample s = MakeSample(inf);
  const uint32_t bodyEnd = s.planted.markerOffset + 5 + testpe::kVariantBBodyLength;
  {
    PeImage image = s.image;
    image.bytes().resize(bodyEnd);
    EngineOnFile f(image.bytes());
    EXPECT_EQ(f.Detect(), "found");
    EXPECT_EQ(f.engine->m_bodyAreaLength, bodyEnd - s.planted.bodyAreaOffset);
  }
  {
    PeImage image = s.image;
    image.bytes().resize(bodyEnd - 1);
    EXPECT_EQ(DetectBytes(image.bytes()), "not found");
  }
  {
    PeImage image = s.image;
    image.bytes().resize(s.planted.bodyAreaOffset);  // nothing of the area is in the file
    // The entry window and the section table are still there, the cell is not.
    EXPECT_EQ(DetectBytes(image.bytes()), "not found");
  }
}
