// No false alarm: every 32-bit PE file of Debian's Wine packages, cleaned as a copy by each
// engine, is not infected, byte for byte unchanged, and keeps its attributes.
#include <gtest/gtest.h>

#include "engines/variant_a/variant_a_engine.h"
#include "engines/variant_b/variant_b_engine.h"
#include "platform/win32_api.h"
#include "tests/support/test_files.h"
#include "tests/support/wine_corpus.h"

namespace {

struct Engine {
  const char* name;
  ScanVerdict (*clean)(const char* path);
};

const Engine kEngines[] = {{"variant A", CleanFileA}, {"variant B", CleanFileB}};

}  // namespace

TEST(EnginesCorpus, NoFalseAlarmOnWinePeFiles) {
  const std::vector<std::string> corpus = testfs::WinePeCorpus();
  ASSERT_GT(corpus.size(), 100u) << "the Wine packages' PE files were not found";
  testfs::TempDir dir;
  const std::string copy = dir.File("copy.bin");
  for (const std::string& original : corpus) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(testfs::ReadAll(original, &bytes)) << original;
    ASSERT_TRUE(testfs::WriteAll(copy, bytes));
    const DWORD attributes = GetFileAttributesA(copy.c_str());
    for (const Engine& engine : kEngines) {
      EXPECT_STREQ(VerdictName(engine.clean(copy.c_str())), "VERDICT_NOT_INFECTED")
          << engine.name << ": " << original;
    }
    std::vector<uint8_t> after;
    ASSERT_TRUE(testfs::ReadAll(copy, &after));
    EXPECT_EQ(testfs::FirstDifference(after, bytes), -1) << original;
    EXPECT_EQ(GetFileAttributesA(copy.c_str()), attributes) << original;
  }
}
