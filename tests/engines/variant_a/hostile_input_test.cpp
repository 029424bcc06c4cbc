// Hostile and damaged files: nothing crashes, nothing outside a buffer is touched (the
// sanitizers watch the native run), and no file changes length.
#include "tests/engines/variant_a/variant_a_fixture.h"
#include "tests/support/byte_vector.h"

using namespace variant_a_test;
using testpe::PeImage;

namespace {

// Cleans the bytes and checks the file kept its length; a clean-looking file must also be
// left byte for byte.
int CleanAndCheckLength(const std::vector<uint8_t>& bytes, const std::string& what) {
  std::vector<uint8_t> after;
  int verdict = CleanBytes(bytes, &after);
  EXPECT_EQ(after.size(), bytes.size()) << what;
  // A cleaned file is held to its length alone here, since repair rewrites bytes. A failed repair
  // must leave every byte as it was, so for these inputs it has to fail before changing anything.
  if (verdict == VERDICT_NOT_INFECTED || verdict == VERDICT_CLEAN_FAILED) {
    EXPECT_EQ(testfs::FirstDifference(after, bytes), -1) << what << " " << VerdictName(verdict);
  }
  return verdict;
}

}  // namespace

// An infected sample cut at every boundary its headers and the chain define.
TEST(VariantAHostile, TruncatedAtEveryBoundary) {
  Sample s = MakeSample();
  const uint32_t nt = s.image.NtOffset();
  const uint32_t table = s.image.SectionTableOffset();
  // Several limits appear as a pair, one byte short and just enough: 247 and 248 for the PE
  // headers, 39 and 40 for a section header, 767 and 768 for the entry window.
  const uint32_t cuts[] = {0,
                           1,
                           2,
                           63,
                           64,
                           0x3C + 4,
                           nt,
                           nt + 4,
                           nt + 247,
                           nt + 248,
                           table + 39,
                           table + 40,
                           table + 79,
                           table + 80,
                           kTextOffset,
                           kTextOffset + 767,
                           kTextOffset + 768,
                           kDataOffset,
                           kDataOffset + 3,
                           kDataOffset + 4,
                           s.planted.bodyAreaOffset + 8191,
                           s.planted.bodyAreaOffset + 8192,
                           s.planted.bodyOffset + 12,
                           s.planted.bodyOffset + testpe::kVariantABodySize - 1,
                           s.planted.bodyOffset + testpe::kVariantABodySize};
  for (uint32_t cut : cuts) {
    // Cut 0 gives an empty file, which must come out as not infected, not as unreadable.
    std::vector<uint8_t> bytes = testpe::Slice(s.image.bytes(), 0, cut);
    int verdict = CleanAndCheckLength(bytes, "cut at " + std::to_string(cut));
    const bool bodyWhole = cut >= s.planted.bodyOffset + testpe::kVariantABodySize;
    // Detection needs 8192 readable bytes from the body area's start, not just the 12 it matches.
    // The body starts 0x11 bytes into the area, so the cut at bodyOffset + 12 leaves 29 bytes
    // there: not infected.
    const bool detectable = cut >= s.planted.bodyAreaOffset + 8192;
    const int expected = bodyWhole    ? VERDICT_CLEANED
                         : detectable ? VERDICT_CLEAN_FAILED
                                      : VERDICT_NOT_INFECTED;
    EXPECT_STREQ(VerdictName(verdict), VerdictName(expected)) << "cut at " << cut;
  }
}

// Columns: case, how the headers of an infected sample are damaged.
struct HeaderDamage {
  const char* name;
  void (*damage)(PeImage&);
};

// As signed 32-bit offsets, 0xFFFFFFF0 is -16 and 0x80000000 is the lowest value, while 0x7FFFFFFF
// is the highest.
const HeaderDamage kDamage[] = {
    {"e_lfanew negative", [](PeImage& i) { i.SetLe32(0x3C, 0xFFFFFFF0); }},
    {"e_lfanew past the end", [](PeImage& i) { i.SetLe32(0x3C, 0x7FFFFFFF); }},
    {"e_lfanew 2^31", [](PeImage& i) { i.SetLe32(0x3C, 0x80000000); }},
    {"65535 sections declared", [](PeImage& i) { i.SetLe16(i.NtOffset() + 6, 0xFFFF); }},
    {"section address plus size wraps",
     [](PeImage& i) {
       testpe::SectionLayout d = i.Section(1);
       d.virtualAddress = 0xFFFFF000;
       // In 32 bits the section's end is 0xFFFFF000 + 0x20000 = 0x1F000, far below its start.
       d.rawSize = 0x20000;
       i.SetSection(1, d);
     }},
    {"raw offset plus size wraps",
     [](PeImage& i) {
       testpe::SectionLayout d = i.Section(1);
       // Offset 0x100 into this section, where the body area starts, would wrap to file offset 0;
       // lower offsets stay far past the end of the file.
       d.rawOffset = 0xFFFFFF00;
       i.SetSection(1, d);
     }},
    {"huge raw sizes",
     [](PeImage& i) {
       for (unsigned k = 0; k < 2; ++k) {
         testpe::SectionLayout d = i.Section(k);
         // Adding 0xFFFFFFFF wraps each section's end to one below its start: 0x1000 gives 0xFFF.
         d.rawSize = 0xFFFFFFFF;
         i.SetSection(k, d);
       }
     }},
    {"image base above every address",
     [](PeImage& i) { i.SetLe32(i.OptionalOffset() + 28, 0xFFFF0000); }},
    {"entry point 0xFFFFFFFF", [](PeImage& i) { i.SetLe32(i.OptionalOffset() + 16, 0xFFFFFFFF); }},
};

TEST(VariantAHostile, DamagedHeaders) {
  for (const HeaderDamage& c : kDamage) {
    Sample s = MakeSample();
    c.damage(s.image);
    // The verdict is dropped on purpose: damaged headers may lead to different ones, and only the
    // helper's checks must hold.
    CleanAndCheckLength(s.image.bytes(), c.name);
  }
}

// Many sections, all declared and present: the table keeps 64 and the search still runs.
TEST(VariantAHostile, SixtyFiveThousandSections) {
  testpe::ImageLayout layout;
  layout.lfanew = 0x40;
  layout.entryPointRva = 0x1000;
  for (uint32_t i = 0; i < 65535; ++i) {
    // The sections all share one address and one raw block, placed right behind the table at 64 +
    // 248 + 40 * 65535 = 2621712, so the file stays small although the 16-bit section count is at
    // its maximum.
    layout.sections.push_back(testpe::SectionLayout{"s", 0x1000, 0x1000, 0x40 + 248 + 40 * 65535,
                                                    0x1000, testpe::kScnCode});
  }
  std::vector<uint8_t> bytes = PeImage::Build(layout).bytes();
  CleanAndCheckLength(bytes, "65535 sections");
}
