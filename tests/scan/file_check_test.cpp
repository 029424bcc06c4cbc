// The order in which the two engines examine one file.
#include "scan/file_check.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/scan/scan_fakes.h"

namespace {

using scanfakes::g_engineA;
using scanfakes::g_engineB;

TEST(CheckFile, VariantBIsExaminedUnlessVariantAFoundItsVariant) {
  // Columns: variant A's verdict, whether variant B examines the file after it.
  const struct {
    int a;
    bool examinesB;
  } cases[] = {
      {VERDICT_CLEANED, false},
      {VERDICT_CLEAN_FAILED, false},
      {VERDICT_LOCKED, true},
      {VERDICT_UNREADABLE, true},
      {VERDICT_NOT_INFECTED, true},
      {3, true},  // a value no engine gives (the largest ScanVerdict can hold)
  };
  const char* path = "some/file.exe";
  for (const auto& c : cases) {
    scanfakes::ResetEngines();
    g_engineA.verdict = static_cast<ScanVerdict>(c.a);
    g_engineB.verdict = VERDICT_CLEAN_FAILED;
    const FileCheck check = CheckFile(path, scanfakes::FakeEngines());
    const std::string name = std::to_string(c.a) + " " + VerdictName(c.a);
    EXPECT_EQ(static_cast<int>(check.verdictA), c.a) << name;
    EXPECT_EQ(check.examinedB, c.examinesB) << name;
    EXPECT_STREQ(VerdictName(check.verdictB),
                 VerdictName(c.examinesB ? VERDICT_CLEAN_FAILED : VERDICT_NOT_INFECTED))
        << name;
    EXPECT_EQ(g_engineA.calls, std::vector<std::string>{path}) << name;
    EXPECT_EQ(g_engineB.calls.size(), c.examinesB ? 1u : 0u) << name;
    if (!g_engineB.calls.empty()) {
      EXPECT_EQ(g_engineB.calls[0], path) << name;
    }
  }
}

}  // namespace
