// A real program of this build, infected with an inert variant B sample, repaired by
// CleanFileB, runs again and prints its line.
#include <gtest/gtest.h>

#include "engines/variant_b/variant_b_engine.h"
#include "tests/support/pe_image.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"
#include "tests/support/variant_b_sample.h"

namespace {

const char kHostLine[] = "hello from the repaired host";

}  // namespace

TEST(VariantBHostProgram, RepairedProgramRunsAgain) {
  const std::string hostPath = testfs::HostPath(QC_HELLO_EXE);
  std::string output;
  unsigned long exitCode = 1;
  ASSERT_TRUE(testfs::RunAndCapture(hostPath, &output, &exitCode));
  ASSERT_NE(output.find(kHostLine), std::string::npos) << output;

  for (testpe::VariantBMarker marker :
       {testpe::VariantBMarker::kNone, testpe::VariantBMarker::kNumberOfSymbols}) {
    testpe::PeImage image;
    ASSERT_TRUE(testpe::PeImage::Load(hostPath, &image));
    const std::vector<uint8_t> original = image.bytes();
    testpe::VariantBInfection inf;
    inf.marker = marker;
    inf.instruction = testpe::VariantBInstruction::kPushDword;
    inf.instructionPos = 9;
    testpe::PlantedB planted;
    ASSERT_TRUE(testpe::PlantVariantB(image, inf, &planted)) << "no room for another section";
    // What the repair must write back is the program's own entry code.
    ASSERT_EQ(
        testfs::FirstDifference(planted.restored,
                                std::vector<uint8_t>(original.begin() + planted.entryOffset,
                                                     original.begin() + planted.entryOffset + 512)),
        -1);

    testfs::TempDir dir;
    const std::string path = dir.File("host.exe");
    ASSERT_TRUE(image.Save(path));
    EXPECT_STREQ(VerdictName(CleanFileB(path.c_str())), "VERDICT_CLEANED");
    std::vector<uint8_t> after;
    ASSERT_TRUE(testfs::ReadAll(path, &after));
    EXPECT_EQ(testfs::FirstDifference(after, testpe::ExpectedRepairB(image.bytes(), planted)), -1);

    ASSERT_TRUE(testfs::RunAndCapture(path, &output, &exitCode));
    EXPECT_NE(output.find(kHostLine), std::string::npos) << output;
    EXPECT_EQ(exitCode, 0u);
  }
}
