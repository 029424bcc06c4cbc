// Shared fixture of the variant B tests: a two-section host (.text at file 0x400, .data
// behind it) with an inert variant B infection planted in an appended last section.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engines/variant_b/variant_b_engine.h"
#include "tests/support/pe_image.h"
#include "tests/support/test_files.h"
#include "tests/support/variant_b_sample.h"

namespace variant_b_test {

constexpr uint32_t kTextRaw = 0x1000;
constexpr uint32_t kDataRaw = 0x2000;

struct Sample {
  testpe::PeImage image;
  testpe::PlantedB planted;
};

inline testpe::PeImage HostImage(
    const testpe::ImageLayout& layout = testpe::TwoSectionLayout(kTextRaw, kDataRaw)) {
  testpe::PeImage image = testpe::PeImage::Build(layout);
  const testpe::SectionLayout text = image.Section(0);
  for (size_t i = text.rawOffset; i < text.rawOffset + text.rawSize && i < image.size(); ++i) {
    image.bytes()[i] = static_cast<uint8_t>(0x40 + i % 13);  // host code stand-in
  }
  return image;
}

inline Sample MakeSample(const testpe::VariantBInfection& inf = testpe::VariantBInfection(),
                         const testpe::ImageLayout& layout = testpe::TwoSectionLayout(kTextRaw,
                                                                                      kDataRaw)) {
  Sample s;
  s.image = HostImage(layout);
  EXPECT_TRUE(testpe::PlantVariantB(s.image, inf, &s.planted));
  return s;
}

// A file in its own temporary folder, and an engine made for it.
struct EngineOnFile {
  testfs::TempDir dir;
  std::string path;
  std::unique_ptr<CVariantBEngine> engine;

  explicit EngineOnFile(const std::vector<uint8_t>& bytes) : path(dir.File("sample.exe")) {
    EXPECT_TRUE(testfs::WriteAll(path, bytes));
    engine = std::make_unique<CVariantBEngine>(path.c_str());
  }
  std::string Detect() { return VariantBResultName(engine->Detect()); }
};

inline std::string DetectBytes(const std::vector<uint8_t>& bytes) {
  EngineOnFile f(bytes);
  return f.Detect();
}

// Writes the bytes to a file, cleans it, and gives back the verdict's name and what is left.
inline std::string CleanBytes(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* after) {
  testfs::TempDir dir;
  const std::string path = dir.File("sample.exe");
  EXPECT_TRUE(testfs::WriteAll(path, bytes));
  const char* verdict = VerdictName(CleanFileB(path.c_str()));
  EXPECT_TRUE(testfs::ReadAll(path, after));
  return verdict;
}

}  // namespace variant_b_test
