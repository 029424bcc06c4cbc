// A real program of this build, infected with an inert variant B sample, repaired by
// CleanFileB, runs again and prints its line.
#include "engines/variant_b/variant_b_engine.h"
#include "tests/engines/host_program_fixture.h"
#include "tests/support/byte_vector.h"
#include "tests/support/variant_b_sample.h"

namespace {

class VariantBHostProgram : public HostProgramTest {};

}  // namespace

TEST_F(VariantBHostProgram, RepairedProgramRunsAgain) {
  for (testpe::VariantBMarker marker :
       {testpe::VariantBMarker::kNone, testpe::VariantBMarker::kNumberOfSymbols}) {
    testpe::PeImage image;
    ASSERT_NO_FATAL_FAILURE(LoadHost(&image));
    const std::vector<uint8_t> original = image.bytes();
    testpe::VariantBInfection inf;
    inf.marker = marker;
    inf.instruction = testpe::VariantBInstruction::kPushDword;
    inf.instructionPos = 9;
    testpe::PlantedB planted;
    ASSERT_TRUE(testpe::PlantVariantB(image, inf, &planted)) << "no room for another section";
    // What the repair must write back is the program's own entry code.
    ASSERT_EQ(testfs::FirstDifference(planted.restored,
                                      testpe::Slice(original, planted.entryOffset, 512)),
              -1);

    testfs::TempDir dir;
    const std::string path = dir.File("host.exe");
    ASSERT_TRUE(image.Save(path));
    EXPECT_STREQ(VerdictName(CleanFileB(path.c_str())), "VERDICT_CLEANED");
    ASSERT_NO_FATAL_FAILURE(
        ExpectRepairedHostRuns(path, testpe::ExpectedRepairB(image.bytes(), planted)));
  }
}
