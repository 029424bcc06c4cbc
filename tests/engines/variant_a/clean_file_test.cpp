// CleanFileA: repair in place, correct to the byte, and the verdicts of every way it ends.
#include "platform/win32_api.h"
#include "tests/engines/variant_a/variant_a_fixture.h"
#include "tests/support/byte_vector.h"
#include "tests/support/file_holder.h"

using namespace variant_a_test;
using testpe::PeImage;
using testpe::VariantAInfection;

namespace {

constexpr uint32_t kDataEnd = kDataOffset + kDataRaw;

// The zero fill of the standard sample: from the body area to the end of .data.
uint32_t StandardFill(const Sample& s) { return kDataEnd - s.planted.bodyAreaOffset; }

}  // namespace

TEST(CleanFileA, CleanFileIsNotInfectedAndUnchanged) {
  std::vector<uint8_t> clean = PeImage::Build(testpe::TwoSectionLayout()).bytes();
  std::vector<uint8_t> after;
  EXPECT_STREQ(VerdictName(CleanBytes(clean, &after)), "VERDICT_NOT_INFECTED");
  EXPECT_EQ(testfs::FirstDifference(after, clean), -1);
}

TEST(CleanFileA, RepairsToTheByte) {
  Sample s = MakeSample();
  std::vector<uint8_t> expected =
      testpe::ExpectedRepairA(s.image.bytes(), s.planted, 768, StandardFill(s));
  std::vector<uint8_t> after;
  EXPECT_STREQ(VerdictName(CleanBytes(s.image.bytes(), &after)), "VERDICT_CLEANED");
  EXPECT_EQ(testfs::FirstDifference(after, expected), -1);
}

// An entry point 100 bytes before the end of its section's raw data: only those 100 bytes
// are restored.
TEST(CleanFileA, RestoresOnlyUpToTheEndOfTheEntrySection) {
  testpe::ImageLayout layout = testpe::TwoSectionLayout(0x1000, kDataRaw);
  layout.entryPointRva = 0x1000 + 0x1000 - 100;
  Sample s = MakeSample(DefaultInfection(), layout);
  std::vector<uint8_t> expected =
      testpe::ExpectedRepairA(s.image.bytes(), s.planted, 100, StandardFill(s));
  std::vector<uint8_t> after;
  EXPECT_STREQ(VerdictName(CleanBytes(s.image.bytes(), &after)), "VERDICT_CLEANED");
  EXPECT_EQ(testfs::FirstDifference(after, expected), -1);
}

// A section that claims more raw data than the file holds: the zero fill stops at the end
// of the file, which keeps its length.
TEST(CleanFileA, ZeroFillNeverGrowsTheFile) {
  Sample s = MakeSample();
  testpe::SectionLayout data = s.image.Section(1);
  data.rawSize = 0x00100000;
  s.image.SetSection(1, data);
  std::vector<uint8_t> expected =
      testpe::ExpectedRepairA(s.image.bytes(), s.planted, 768, StandardFill(s));
  std::vector<uint8_t> after;
  EXPECT_STREQ(VerdictName(CleanBytes(s.image.bytes(), &after)), "VERDICT_CLEANED");
  EXPECT_EQ(after.size(), s.image.size());
  EXPECT_EQ(testfs::FirstDifference(after, expected), -1);
}

// A body that ends exactly at the end of the file is repaired.
TEST(CleanFileA, BodyEndingAtTheEndOfTheFile) {
  Sample s = MakeSample();
  s.image.bytes().resize(s.planted.bodyOffset + testpe::kVariantABodySize);
  std::vector<uint8_t> expected =
      testpe::ExpectedRepairA(s.image.bytes(), s.planted, 768,
                              static_cast<uint32_t>(s.image.size()) - s.planted.bodyAreaOffset);
  std::vector<uint8_t> after;
  EXPECT_STREQ(VerdictName(CleanBytes(s.image.bytes(), &after)), "VERDICT_CLEANED");
  EXPECT_EQ(testfs::FirstDifference(after, expected), -1);
}

// Two nested infections: the outer one is repaired first, then the inner one it saved.
TEST(CleanFileA, RepairsAgainUntilNoBodyIsLeft) {
  testpe::ImageLayout layout = testpe::TwoSectionLayout(0x1000, kDataRaw);
  layout.sections.push_back(
      testpe::SectionLayout{".qb2", 0xC000, 0x8000, kDataEnd, 0x8000, testpe::kScnData});
  VariantAInfection inner = DefaultInfection();
  inner.callPosition = 100;
  Sample s = MakeSample(inner, layout);
  const std::vector<uint8_t> innerInfected = s.image.bytes();

  VariantAInfection outer;
  outer.callPosition = 0;
  outer.cellRva = 0xC000;
  outer.bodyAreaRva = 0xC010;
  outer.bodyOffsetInArea = 2;
  outer.firstKey = 0xCAFEF00D;
  outer.keyStep = 0x01000193;
  testpe::PlantedA outerPlanted;
  ASSERT_TRUE(testpe::PlantVariantA(s.image, outer, &outerPlanted));

  std::vector<uint8_t> expected = testpe::ExpectedRepairA(
      s.image.bytes(), outerPlanted, 768, kDataEnd + 0x8000 - outerPlanted.bodyAreaOffset);
  expected = testpe::ExpectedRepairA(expected, s.planted, 768, StandardFill(s));
  std::vector<uint8_t> after;
  EXPECT_STREQ(VerdictName(CleanBytes(s.image.bytes(), &after)), "VERDICT_CLEANED");
  EXPECT_EQ(testfs::FirstDifference(after, expected), -1);
  (void)innerInfected;
}

// A body that its own zero fill does not reach, with saved entry code that calls it again,
// is found after every repair; the passes are bounded and the repair counts as failed.
TEST(CleanFileA, EndlessRepairIsBounded) {
  VariantAInfection inf = DefaultInfection();
  inf.bodyAreaRva = 0x1000 + 0x1000 - 0x20;  // last 0x20 bytes of .text
  inf.bodyOffsetInArea = 0x40;               // the body lies in .data, beyond the fill
  inf.callPosition = 0;
  testpe::ImageLayout layout = testpe::TwoSectionLayout(0x1000, kDataRaw);
  Sample probe = MakeSample(inf, layout);
  // Saved entry code equal to the infected entry window: each repair puts the call back.
  inf.savedEntry = testpe::Slice(probe.image.bytes(), probe.planted.entryOffset, 768);
  Sample s = MakeSample(inf, layout);
  std::vector<uint8_t> after;
  EXPECT_STREQ(VerdictName(CleanBytes(s.image.bytes(), &after)), "VERDICT_CLEAN_FAILED");
  EXPECT_EQ(after.size(), s.image.size());
}

// Columns: case, how the sample is damaged; each must give VERDICT_CLEAN_FAILED and leave
// the file exactly as it was.
struct UnrepairableCase {
  const char* name;
  void (*damage)(Sample&);
};

const UnrepairableCase kUnrepairable[] = {
    {"body cut short by the end of the file",
     [](Sample& s) { s.image.bytes().resize(s.planted.bodyAreaOffset + 8192); }},
    {"body area in the header area",
     [](Sample& s) {
       VariantAInfection inf = DefaultInfection();
       inf.bodyAreaRva = 0x300;  // below the lowest section: no section to measure by
       inf.bodyOffsetInArea = 0x10;
       inf.callPosition = 500;  // keep the call clear of the body's first dwords
       s = MakeSample(inf);
     }},
    {"entry point in the header area",
     [](Sample& s) {
       testpe::ImageLayout layout = testpe::TwoSectionLayout(0x1000, kDataRaw);
       layout.entryPointRva = 0x200;
       s = MakeSample(DefaultInfection(), layout);
     }},
};

TEST(CleanFileA, UnrepairableFilesAreLeftAsTheyWere) {
  for (const UnrepairableCase& c : kUnrepairable) {
    Sample s = MakeSample();
    c.damage(s);
    std::vector<uint8_t> after;
    EXPECT_STREQ(VerdictName(CleanBytes(s.image.bytes(), &after)), "VERDICT_CLEAN_FAILED")
        << c.name;
    EXPECT_EQ(testfs::FirstDifference(after, s.image.bytes()), -1) << c.name;
  }
}

// The engine object is shared by every file: a section index found in one file must not
// steer the repair of the next one, whose body area lies in no section.
TEST(CleanFileA, NoSectionIndexCarriesOverFromAnEarlierFile) {
  std::vector<uint8_t> after;
  ASSERT_STREQ(VerdictName(CleanBytes(MakeSample().image.bytes(), &after)), "VERDICT_CLEANED");
  VariantAInfection inf = DefaultInfection();
  inf.bodyAreaRva = 0x300;
  inf.bodyOffsetInArea = 0x10;
  inf.callPosition = 500;
  Sample s = MakeSample(inf);
  EXPECT_STREQ(VerdictName(CleanBytes(s.image.bytes(), &after)), "VERDICT_CLEAN_FAILED");
  EXPECT_EQ(testfs::FirstDifference(after, s.image.bytes()), -1);
}

TEST(CleanFileA, MissingFileIsUnreadable) {
  testfs::TempDir dir;
  EXPECT_STREQ(VerdictName(CleanFileA(dir.File("absent.exe").c_str())), "VERDICT_UNREADABLE");
}

// Read-only (and on Windows hidden) infected files are repaired and stay without those
// two attributes; every other attribute stays.
TEST(CleanFileA, ClearsReadOnlyAndHiddenToRepair) {
  testfs::TempDir dir;
  const std::string path = dir.File("ro.exe");
  Sample s = MakeSample();
  ASSERT_TRUE(testfs::WriteAll(path, s.image.bytes()));
#ifdef _WIN32
  const DWORD before = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                       FILE_ATTRIBUTE_ARCHIVE;
  const DWORD expected = FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
#else
  const DWORD before = FILE_ATTRIBUTE_READONLY;
  const DWORD expected = FILE_ATTRIBUTE_NORMAL;
#endif
  ASSERT_TRUE(testfs::SetTestAttributes(path, before));
  ASSERT_EQ(GetFileAttributesA(path.c_str()), before);
  EXPECT_STREQ(VerdictName(CleanFileA(path.c_str())), "VERDICT_CLEANED");
  EXPECT_EQ(GetFileAttributesA(path.c_str()), expected);
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

#ifdef _WIN32
// A file that another process holds the way a running program's image is held (readable by
// others, not writable) cannot be repaired in place: VERDICT_LOCKED, content unchanged,
// read-only and hidden already cleared.
TEST(CleanFileA, LockedFile) {
  testfs::TempDir dir;
  const std::string path = dir.File("locked.exe");
  Sample s = MakeSample();
  ASSERT_TRUE(testfs::WriteAll(path, s.image.bytes()));
  ASSERT_TRUE(testfs::SetTestAttributes(
      path, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  {
    testfs::FileHolder holder(path, /*shareRead=*/true);
    ASSERT_TRUE(holder.holding());
    EXPECT_STREQ(VerdictName(CleanFileA(path.c_str())), "VERDICT_LOCKED");
    EXPECT_EQ(GetFileAttributesA(path.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  }
  std::vector<uint8_t> after;
  ASSERT_TRUE(testfs::ReadAll(path, &after));
  EXPECT_EQ(testfs::FirstDifference(after, s.image.bytes()), -1);
}

// A file held with no sharing at all cannot even be read: VERDICT_UNREADABLE, and its
// attributes are not touched.
TEST(CleanFileA, ExclusivelyHeldFileIsUnreadableAndKeepsItsAttributes) {
  testfs::TempDir dir;
  const std::string path = dir.File("held.exe");
  ASSERT_TRUE(testfs::WriteAll(path, MakeSample().image.bytes()));
  const DWORD attributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_TRUE(testfs::SetTestAttributes(path, attributes));
  {
    testfs::FileHolder holder(path, /*shareRead=*/false);
    ASSERT_TRUE(holder.holding());
    EXPECT_STREQ(VerdictName(CleanFileA(path.c_str())), "VERDICT_UNREADABLE");
  }
  EXPECT_EQ(GetFileAttributesA(path.c_str()), attributes);
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}
#endif
