// A real program of this build, infected with an inert variant A sample, repaired by
// CleanFileA, runs again and prints its line.
#include "tests/engines/host_program_fixture.h"
#include "tests/engines/variant_a/variant_a_fixture.h"
#include "tests/support/byte_vector.h"

using namespace variant_a_test;

namespace {

// The bytes from the entry point to the end of its section's raw data, at most 768.
uint32_t RestoreLength(const testpe::PeImage& image, uint32_t entryOffset) {
  for (unsigned i = 0; i < image.SectionCount(); ++i) {
    testpe::SectionLayout s = image.Section(i);
    if (entryOffset >= s.rawOffset && entryOffset - s.rawOffset < s.rawSize) {
      uint32_t left = s.rawOffset + s.rawSize - entryOffset;
      return left < 768 ? left : 768;
    }
  }
  return 0;
}

class VariantAHostProgram : public HostProgramTest {};

}  // namespace

TEST_F(VariantAHostProgram, RepairedProgramRunsAgain) {
  testpe::PeImage image;
  ASSERT_NO_FATAL_FAILURE(LoadHost(&image));
  const std::vector<uint8_t> original = image.bytes();
  const int bodySection = image.AppendSection(".qbody", 0x10000, testpe::kScnData);
  ASSERT_GE(bodySection, 0) << "no room for another section header";
  const testpe::SectionLayout body = image.Section(static_cast<unsigned>(bodySection));

  testpe::VariantAInfection inf;
  inf.callPosition = 9;
  inf.cellRva = body.virtualAddress;
  inf.bodyAreaRva = body.virtualAddress + 0x20;
  inf.bodyOffsetInArea = 7;
  testpe::PlantedA planted;
  ASSERT_TRUE(testpe::PlantVariantA(image, inf, &planted));
  ASSERT_EQ(testfs::FirstDifference(
                std::vector<uint8_t>(planted.savedEntry.begin(), planted.savedEntry.begin() + 16),
                testpe::Slice(original, planted.entryOffset, 16)),
            -1);

  testfs::TempDir dir;
  const std::string path = dir.File("host.exe");
  ASSERT_TRUE(image.Save(path));
  const std::vector<uint8_t> expected =
      testpe::ExpectedRepairA(image.bytes(), planted, RestoreLength(image, planted.entryOffset),
                              body.rawOffset + body.rawSize - planted.bodyAreaOffset);

  EXPECT_STREQ(VerdictName(CleanFileA(path.c_str())), "VERDICT_CLEANED");
  ExpectRepairedHostRuns(path, expected);
}
