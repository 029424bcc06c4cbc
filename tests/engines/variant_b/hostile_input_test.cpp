// Hostile and damaged files: nothing crashes, nothing outside a buffer is touched (the
// sanitizers watch the native run), and no file changes length.
#include <string>

#include "tests/engines/variant_b/variant_b_fixture.h"
#include "tests/support/byte_vector.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#endif

using namespace variant_b_test;
using testpe::PeImage;

namespace {

// Cleans the bytes and checks the file kept its length; a file found not infected, or whose
// repair failed, must also be left byte for byte.
std::string CleanAndCheck(const std::vector<uint8_t>& bytes, const std::string& what) {
  std::vector<uint8_t> after;
  const std::string verdict = CleanBytes(bytes, &after);
  EXPECT_EQ(after.size(), bytes.size()) << what;
  if (verdict == "VERDICT_NOT_INFECTED" || verdict == "VERDICT_CLEAN_FAILED") {
    EXPECT_EQ(testfs::FirstDifference(after, bytes), -1) << what << " " << verdict;
  }
  return verdict;
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> files;
#ifdef _WIN32
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return files;
  do {
    if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      files.push_back(dir + "\\" + fd.cFileName);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
#else
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') files.push_back(dir + "/" + e->d_name);
    }
    closedir(d);
  }
#endif
  return files;
}

}  // namespace

// An infected sample cut at every boundary its headers and the chain define. The cell is the
// section's last word, so only the whole file keeps the chain.
TEST(VariantBHostile, TruncatedAtEveryBoundary) {
  const Sample s = MakeSample();
  const uint32_t nt = s.image.NtOffset();
  const uint32_t table = s.image.SectionTableOffset();
  const uint32_t entry = s.planted.entryOffset;
  const uint32_t marker = s.planted.markerOffset;
  const uint32_t size = static_cast<uint32_t>(s.image.size());
  const uint32_t cuts[] = {0,
                           1,
                           2,
                           63,
                           64,
                           nt,
                           nt + 4,
                           nt + 247,
                           nt + 248,
                           table + 39,
                           table + 40,
                           table + 119,
                           table + 120,
                           entry,
                           entry + 511,
                           entry + 512,
                           s.planted.bodyAreaOffset,
                           marker + 4,
                           marker + 5,
                           marker + 5 + 16,
                           marker + 5 + 29187,
                           marker + 5 + 29188,
                           size - 1,
                           size};
  for (uint32_t cut : cuts) {
    std::vector<uint8_t> bytes = testpe::Slice(s.image.bytes(), 0, cut);
    const std::string verdict = CleanAndCheck(bytes, "cut at " + std::to_string(cut));
    EXPECT_EQ(verdict, cut == size ? "VERDICT_CLEANED" : "VERDICT_NOT_INFECTED")
        << "cut at " << cut;
  }
}

// Columns: case, how the headers of an infected sample are damaged.
struct HeaderDamage {
  const char* name;
  void (*damage)(PeImage&);
};

const HeaderDamage kDamage[] = {
    {"65535 sections declared", [](PeImage& i) { i.SetLe16(i.NtOffset() + 6, 0xFFFF); }},
    {"FileAlignment 0xFFFFFFFF",
     [](PeImage& i) { i.SetLe32(i.OptionalOffset() + 36, 0xFFFFFFFF); }},
    {"FileAlignment 0x80000000",
     [](PeImage& i) { i.SetLe32(i.OptionalOffset() + 36, 0x80000000); }},
    {"last section raw size 0xFFFFFFFF",
     [](PeImage& i) { i.SetLe32(i.SectionHeaderOffset(i.SectionCount() - 1) + 16, 0xFFFFFFFF); }},
    {"last section raw offset plus size wraps",
     [](PeImage& i) { i.SetLe32(i.SectionHeaderOffset(i.SectionCount() - 1) + 20, 0xFFFFF000); }},
    {"last section raw offset 0x7FFFFFFF",
     [](PeImage& i) { i.SetLe32(i.SectionHeaderOffset(i.SectionCount() - 1) + 20, 0x7FFFFFFF); }},
    {"last section address plus size wraps",
     [](PeImage& i) { i.SetLe32(i.SectionHeaderOffset(i.SectionCount() - 1) + 12, 0xFFFFFF00); }},
    {"entry section raw offset 0xFFFFFE00",
     [](PeImage& i) { i.SetLe32(i.SectionHeaderOffset(0) + 20, 0xFFFFFE00); }},
    {"image base wraps the cell address",
     [](PeImage& i) { i.SetLe32(i.OptionalOffset() + 28, 0xFFFF0000); }},
    {"every section at RVA 0 with huge raw sizes",
     [](PeImage& i) {
       for (unsigned k = 0; k < i.SectionCount(); ++k) {
         i.SetLe32(i.SectionHeaderOffset(k) + 12, 0);
         i.SetLe32(i.SectionHeaderOffset(k) + 16, 0xFFFFFFFF);
       }
     }},
    {"e_lfanew at the last word of the file",
     [](PeImage& i) { i.SetLe32(0x3C, static_cast<uint32_t>(i.size()) - 4); }},
};

TEST(VariantBHostile, DamagedHeaders) {
  const Sample s = MakeSample();
  for (const HeaderDamage& d : kDamage) {
    PeImage image = s.image;
    d.damage(image);
    const std::string verdict = CleanAndCheck(image.bytes(), d.name);
    EXPECT_NE(verdict, "VERDICT_UNREADABLE") << d.name;
  }
}

// 65534 sections in the table and the infection in a 65535th: the table is read whole and
// every lookup walks it.
TEST(VariantBHostile, SixtyFiveThousandSections) {
  testpe::ImageLayout layout;
  layout.lfanew = 0x40;
  const uint32_t headerEnd = layout.lfanew + 248 + 40 * 65535;
  const uint32_t textRaw = (headerEnd + 0x1FF) / 0x200 * 0x200;
  layout.sections.push_back(
      testpe::SectionLayout{".text", 0x1000, 0x1000, textRaw, 0x1000, testpe::kScnCode});
  for (int k = 1; k < 65534; ++k)
    layout.sections.push_back(testpe::SectionLayout{"", 0, 0, 0, 0, 0});
  const Sample s = MakeSample(testpe::VariantBInfection(), layout);
  ASSERT_EQ(s.image.SectionCount(), 65535u);
  std::vector<uint8_t> after;
  EXPECT_EQ(CleanBytes(s.image.bytes(), &after), "VERDICT_CLEANED");
  EXPECT_EQ(testfs::FirstDifference(after, testpe::ExpectedRepairB(s.image.bytes(), s.planted)),
            -1);
}

// Every entry-window position a candidate whose chain reaches the body area, none with a
// body: the whole scan runs and ends in not found.
TEST(VariantBHostile, EveryPositionACandidate) {
  Sample s = MakeSample();
  const uint32_t entry = s.planted.entryOffset;
  // A1 A1 A1 ... names the address 0xA1A1A1A1 at every position; an image base that maps it
  // onto the cell makes each of the 508 candidates reach LocateBody.
  const uint32_t cellVa = s.image.ImageBase() +
                          s.image.Section(s.planted.lastSection).virtualAddress +
                          (s.planted.cellOffset - s.planted.sectionRawOffset);
  const uint32_t newBase = 0xA1A1A1A1u - (cellVa - s.image.ImageBase());
  const uint32_t target = s.image.Le32(s.planted.cellOffset) - s.image.ImageBase();
  s.image.SetLe32(s.image.OptionalOffset() + 28, newBase);
  s.image.SetLe32(s.planted.cellOffset, newBase + target);
  s.image.Fill(entry, 0xA1, 512);
  s.image.bytes()[s.planted.markerOffset + 5 + 255] ^= 2;  // the checksum no longer passes
  EngineOnFile f(s.image.bytes());
  EXPECT_EQ(f.Detect(), "not found");
}

TEST(VariantBHostile, FuzzRegressionsReplay) {
  const std::vector<std::string> inputs = FilesIn(testfs::HostPath(QC_VARIANT_B_REGRESSIONS));
  EXPECT_FALSE(inputs.empty());
  for (const std::string& input : inputs) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(testfs::ReadAll(input, &bytes)) << input;
    CleanAndCheck(bytes, input);
  }
}
