// Variant A detection: the pointer chain from the entry point and the known-plaintext key
// search, with their position limits and tie-breaks.
#include <string>

#include "tests/engines/variant_a/low_bytes_matching.h"
#include "tests/engines/variant_a/variant_a_fixture.h"

using namespace variant_a_test;
using testpe::PeImage;
using testpe::VariantAInfection;

TEST(VariantADetect, FindsTheBodyAndItsKeys) {
  VariantAInfection inf = DefaultInfection();
  Sample s = MakeSample(inf);
  auto engine = NewEngine();
  ASSERT_TRUE(DetectBytes(s.image.bytes(), engine.get()));
  EXPECT_EQ(engine->m_entryOffset, kTextOffset);
  EXPECT_EQ(engine->m_entrySection, 0u);
  EXPECT_EQ(engine->m_bodyAreaOffset, kDataOffset + 0x100);
  EXPECT_EQ(engine->m_bodyAreaSection, 1u);
  EXPECT_EQ(engine->m_bodyOffset, kDataOffset + 0x111);
  EXPECT_EQ(engine->m_firstKey, inf.firstKey);
  EXPECT_EQ(engine->m_keyStep, inf.keyStep);
}

TEST(VariantADetect, CleanImageAndRejectedHeadersAreNotInfected) {
  auto engine = NewEngine();
  EXPECT_FALSE(DetectBytes(PeImage::Build(testpe::TwoSectionLayout()).bytes(), engine.get()));
  std::vector<uint8_t> bytes = MakeSample().image.bytes();
  bytes[0] = 'X';
  EXPECT_FALSE(DetectBytes(bytes, engine.get()));
}

// Columns: case, how the standard sample is changed, whether a body is found.
struct DetectCase {
  const char* name;
  void (*change)(VariantAInfection&, testpe::ImageLayout&);
  bool found;
};

const DetectCase kDetectCases[] = {
    {"call at window position 0",
     [](VariantAInfection& i, testpe::ImageLayout&) { i.callPosition = 0; }, true},
    {"call at 762, its address ends at 767",
     [](VariantAInfection& i, testpe::ImageLayout&) { i.callPosition = 762; }, true},
    {"call at 763 is not tried",
     [](VariantAInfection& i, testpe::ImageLayout&) { i.callPosition = 763; }, false},
    {"body at the last start position 32756",
     [](VariantAInfection& i, testpe::ImageLayout& s) {
       i.bodyOffsetInArea = 32756;
       s = testpe::TwoSectionLayout(0x1000, 0x10000);
     },
     true},
    {"body at 32757 is beyond the search",
     [](VariantAInfection& i, testpe::ImageLayout& s) {
       i.bodyOffsetInArea = 32757;
       s = testpe::TwoSectionLayout(0x1000, 0x10000);
     },
     false},
};

TEST(VariantADetect, PositionLimits) {
  for (const DetectCase& c : kDetectCases) {
    VariantAInfection inf = DefaultInfection();
    testpe::ImageLayout layout = testpe::TwoSectionLayout(0x1000, kDataRaw);
    c.change(inf, layout);
    Sample s = MakeSample(inf, layout);
    auto engine = NewEngine();
    EXPECT_EQ(DetectBytes(s.image.bytes(), engine.get()), c.found) << c.name;
  }
}

// The search takes 256 positions at a time, as 8 parts of 32 that the low bytes can rule out;
// open parts get the dword test one by one, or the whole block at once when most are open,
// and then so do the next 7 blocks before the low bytes are tried again. A body in each part,
// at each residue modulo 4, at a part's start and at its end, is found behind bytes the low
// bytes rule out (zeros: only its own part open), behind bytes whose every position passes
// them (every part before it open), and behind a few such blocks and then zeros; in a block
// where the low bytes are tried and in one where they are not, and in the area's last block.
TEST(VariantADetect, FindsABodyInEveryPartOfASearchBlock) {
  constexpr uint32_t kUpToTheBody = UINT32_MAX;
  // Columns: case, bytes from the area's start on that pass the low-byte test, where the
  // block with the body starts in the area.
  struct Case {
    const char* name;
    uint32_t matchingBytes;
    uint32_t blockStart;
  } cases[] = {
      {"zeros before", 0, 0x1000},
      {"zeros before, next block", 0, 0x1100},
      {"matching before, low bytes tried", kUpToTheBody, 0x1000},
      {"matching before, low bytes not tried", kUpToTheBody, 0x1100},
      {"4 matching blocks, then zeros", 0x400, 0x1100},
      {"matching before, the area's last block", kUpToTheBody,
       CVariantAEngine::kBodyStartPositions - 256},
  };
  for (const Case& c : cases) {
    for (uint32_t part = 0; part < 8; ++part) {
      VariantAInfection inf = DefaultInfection();
      inf.bodyOffsetInArea = c.blockStart + 32 * part + (part < 4 ? part : 28 + part % 4);
      Sample s = MakeSample(inf, testpe::TwoSectionLayout(0x1000, 0x10000));
      FillLowBytesMatching(s.image.bytes().data() + s.planted.bodyAreaOffset,
                           c.matchingBytes == kUpToTheBody ? inf.bodyOffsetInArea : c.matchingBytes,
                           7);
      auto engine = NewEngine();
      const std::string name = std::string(c.name) + ", part " + std::to_string(part);
      ASSERT_TRUE(DetectBytes(s.image.bytes(), engine.get())) << name;
      EXPECT_EQ(engine->m_bodyOffset, s.planted.bodyOffset) << name;
      EXPECT_EQ(engine->m_firstKey, inf.firstKey) << name;
    }
  }
}

TEST(VariantADetect, EntryPointBeyondRawDataIsNotInfected) {
  testpe::ImageLayout layout = testpe::TwoSectionLayout(0x1000, kDataRaw);
  Sample s = MakeSample(DefaultInfection(), layout);
  // Move the entry point into .text's virtual tail, which has no raw data.
  s.image.SetLe32(s.image.OptionalOffset() + 16, 0x1000 + 0x1000 + 0x10);
  testpe::SectionLayout text = s.image.Section(0);
  text.virtualSize = 0x3000;
  s.image.SetSection(0, text);
  auto engine = NewEngine();
  EXPECT_FALSE(DetectBytes(s.image.bytes(), engine.get()));
}

TEST(VariantADetect, FewerThan768BytesAtTheEntryPoint) {
  testpe::ImageLayout layout = testpe::TwoSectionLayout(0x1000, kDataRaw);
  Sample s = MakeSample(DefaultInfection(), layout);
  // The entry point 767 bytes before the end of the file: the window cannot be read.
  const uint32_t fileEnd = static_cast<uint32_t>(s.image.size());
  s.image.SetLe32(s.image.OptionalOffset() + 16, kDataRva + (fileEnd - 767 - kDataOffset));
  auto engine = NewEngine();
  EXPECT_FALSE(DetectBytes(s.image.bytes(), engine.get()));
}

// A pair FF 15 that leads nowhere does not end the search; the next position is tried.
TEST(VariantADetect, BrokenChainsAreSkipped) {
  VariantAInfection inf = DefaultInfection();
  inf.callPosition = 40;
  Sample s = MakeSample(inf);
  const uint32_t entry = s.planted.entryOffset;
  const uint8_t unmappedCell[6] = {0xFF, 0x15, 0x00, 0x00, 0xF0, 0x7F};
  s.image.Put(entry + 0, unmappedCell, 6);
  // A cell that maps but points at an unmappable body area.
  s.image.SetLe32(kDataOffset + 0x40, 0x7FF00000);
  const uint8_t badArea[2] = {0xFF, 0x15};
  s.image.Put(entry + 10, badArea, 2);
  s.image.SetLe32(entry + 12, s.image.ImageBase() + kDataRva + 0x40);
  // A cell that points at an all-zero body area: searched, never matches.
  s.image.SetLe32(kDataOffset + 0x44, s.image.ImageBase() + kDataRva + 0x6200);
  s.image.Put(entry + 20, badArea, 2);
  s.image.SetLe32(entry + 22, s.image.ImageBase() + kDataRva + 0x44);
  auto engine = NewEngine();
  ASSERT_TRUE(DetectBytes(s.image.bytes(), engine.get()));
  EXPECT_EQ(engine->m_bodyOffset, s.planted.bodyOffset);
}

// Two call positions that both lead to a body: the lower position's body is taken.
TEST(VariantADetect, LowestCallPositionWins) {
  testpe::ImageLayout layout = testpe::TwoSectionLayout(0x1000, kDataRaw);
  VariantAInfection late = DefaultInfection();
  late.callPosition = 300;
  late.cellRva = kDataRva + 4;
  late.bodyAreaRva = kDataRva + 0x100;
  late.firstKey = 0x11111111;
  Sample s = MakeSample(late, layout);
  VariantAInfection early = DefaultInfection();
  early.callPosition = 200;
  early.cellRva = kDataRva + 8;
  early.bodyAreaRva = kDataRva + 0x7000;
  early.bodyOffsetInArea = 3;
  early.firstKey = 0x22222222;
  early.bodyBytes = 0x1000;  // only the first part fits; detection needs 12 bytes
  testpe::PlantedA planted;
  ASSERT_TRUE(testpe::PlantVariantA(s.image, early, &planted));
  auto engine = NewEngine();
  ASSERT_TRUE(DetectBytes(s.image.bytes(), engine.get()));
  EXPECT_EQ(engine->m_firstKey, 0x22222222u);
  EXPECT_EQ(engine->m_bodyOffset, planted.bodyOffset);
}

// The body area read needs 8192 bytes and may run past its section into the next bytes of
// the file; what it does not read counts as zeros.
TEST(VariantADetect, BodyAreaReadLimits) {
  struct Case {
    const char* name;
    uint32_t readable;  // bytes of the file from the body area's start
    bool found;
  } cases[] = {{"8192 readable bytes", 8192, true}, {"8191 readable bytes", 8191, false}};
  for (const Case& c : cases) {
    VariantAInfection inf = DefaultInfection();
    inf.bodyOffsetInArea = 0;
    inf.bodyBytes = 12;
    Sample s = MakeSample(inf);
    s.image.bytes().resize(s.planted.bodyAreaOffset + c.readable);
    auto engine = NewEngine();
    EXPECT_EQ(DetectBytes(s.image.bytes(), engine.get()), c.found) << c.name;
  }

  // Body area in the last 0x20 bytes of .text: the body itself lies in .data's bytes.
  VariantAInfection inf = DefaultInfection();
  inf.bodyAreaRva = 0x1000 + 0x1000 - 0x20;
  inf.bodyOffsetInArea = 0x31;
  Sample s = MakeSample(inf);
  auto engine = NewEngine();
  ASSERT_TRUE(DetectBytes(s.image.bytes(), engine.get()));
  EXPECT_EQ(engine->m_bodyAreaSection, 0u);
  EXPECT_EQ(engine->m_bodyOffset, kTextOffset + 0x1000 - 0x20 + 0x31);
}

// Candidates whose body areas overlap: what an earlier area already ruled out is not
// searched again, and what only the later area holds still is, in every part of the block
// search (the body's first 12 bytes just behind the earlier area, deep inside the later one,
// and in the later area's last positions).
TEST(VariantADetect, OverlappingBodyAreasFindABodyOnlyTheLaterOneHolds) {
  const uint32_t dataRaw = 0x20000;
  const uint32_t earlierArea = kDataRva + 0x100;
  struct Case {
    const char* name;
    uint32_t laterAreaShift;  // the later area's start behind the earlier one's
    uint32_t bodyInLater;     // the body's offset in the later area
  } cases[] = {
      {"just behind the earlier area", 0x10, CVariantAEngine::kBodyStartPositions - 0x10},
      {"deep in the later area", 0x4001, 0x7000},
      {"at the later area's last position", 0x33, CVariantAEngine::kBodyStartPositions - 1},
  };
  for (const Case& c : cases) {
    VariantAInfection inf = DefaultInfection();
    inf.callPosition = 300;
    inf.cellRva = kDataRva + 4;
    inf.bodyAreaRva = earlierArea + c.laterAreaShift;
    inf.bodyOffsetInArea = c.bodyInLater;
    Sample s = MakeSample(inf, testpe::TwoSectionLayout(0x1000, dataRaw));
    // An earlier candidate whose area starts before and holds no body start of its own.
    const uint8_t call[2] = {0xFF, 0x15};
    s.image.Put(s.planted.entryOffset + 100, call, 2);
    s.image.SetLe32(s.planted.entryOffset + 102, s.image.ImageBase() + kDataRva + 8);
    s.image.SetLe32(kDataOffset + 8, s.image.ImageBase() + earlierArea);
    auto engine = NewEngine();
    ASSERT_TRUE(DetectBytes(s.image.bytes(), engine.get())) << c.name;
    EXPECT_EQ(engine->m_bodyOffset, s.planted.bodyOffset) << c.name;
    EXPECT_EQ(engine->m_firstKey, inf.firstKey) << c.name;
  }
}
