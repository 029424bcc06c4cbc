// The sample files that the scan tests plant are what the engines see in them.
#include "tests/support/sample_files.h"

#include <gtest/gtest.h>

#include <vector>

#include "engines/variant_a/variant_a_engine.h"
#include "engines/variant_b/variant_b_engine.h"
#include "tests/support/test_files.h"

namespace {

using testpe::SampleKind;

TEST(SampleFiles, EnginesFindAndRepairWhatWasPlanted) {
  // Columns: kind, variant A's verdict, variant B's verdict on the file as planted.
  const struct {
    SampleKind kind;
    ScanVerdict a;
    ScanVerdict b;
  } cases[] = {
      {SampleKind::kCleanImage, VERDICT_NOT_INFECTED, VERDICT_NOT_INFECTED},
      {SampleKind::kNotAnImage, VERDICT_NOT_INFECTED, VERDICT_NOT_INFECTED},
      {SampleKind::kVariantA, VERDICT_CLEANED, VERDICT_NOT_INFECTED},
      {SampleKind::kVariantB, VERDICT_NOT_INFECTED, VERDICT_CLEANED},
      {SampleKind::kBothVariants, VERDICT_CLEANED, VERDICT_CLEANED},
  };
  for (const auto& c : cases) {
    testfs::TempDir dir;
    testpe::SampleFile sample;
    const std::string a = dir.File("a.exe"), b = dir.File("b.exe");
    ASSERT_TRUE(testpe::WriteSampleFile(a, c.kind, &sample));
    ASSERT_TRUE(testpe::WriteSampleFile(b, c.kind));
    EXPECT_STREQ(VerdictName(c.a), VerdictName(CleanFileA(a.c_str()))) << SampleKindName(c.kind);
    EXPECT_STREQ(VerdictName(c.b), VerdictName(CleanFileB(b.c_str()))) << SampleKindName(c.kind);
    // Both engines in turn on one file give the fully repaired bytes.
    CleanFileB(a.c_str());
    std::vector<uint8_t> after;
    ASSERT_TRUE(testfs::ReadAll(a, &after));
    EXPECT_EQ(-1, testfs::FirstDifference(after, sample.repaired)) << SampleKindName(c.kind);
  }
}

TEST(SampleFiles, OneCheckOfBothVariantsLeavesVariantB) {
  testfs::TempDir dir;
  testpe::SampleFile sample;
  const std::string path = dir.File("both.exe");
  ASSERT_TRUE(testpe::WriteSampleFile(path, SampleKind::kBothVariants, &sample));
  ASSERT_EQ(VERDICT_CLEANED, CleanFileA(path.c_str()));
  std::vector<uint8_t> after;
  ASSERT_TRUE(testfs::ReadAll(path, &after));
  EXPECT_EQ(-1, testfs::FirstDifference(after, sample.afterOneCheck));
  EXPECT_NE(-1, testfs::FirstDifference(after, sample.repaired));
}

}  // namespace
