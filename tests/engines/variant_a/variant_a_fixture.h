// Shared fixture of the variant A tests: a two-section image (.text at file 0x400, .data at
// file 0x1400) with an inert infection planted, written to a temporary file.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engines/variant_a/variant_a_engine.h"
#include "tests/support/pe_image.h"
#include "tests/support/test_files.h"
#include "tests/support/variant_a_sample.h"

namespace variant_a_test {

constexpr uint32_t kTextOffset = 0x400;
constexpr uint32_t kDataRva = 0x2000;
constexpr uint32_t kDataOffset = 0x1400;
constexpr uint32_t kDataRaw = 0x9000;

inline testpe::VariantAInfection DefaultInfection() {
  testpe::VariantAInfection inf;
  inf.callPosition = 5;
  inf.cellRva = kDataRva;
  inf.bodyAreaRva = kDataRva + 0x100;
  inf.bodyOffsetInArea = 0x11;  // odd on purpose: the body need not be aligned
  return inf;
}

struct Sample {
  testpe::PeImage image;
  testpe::PlantedA planted;
};

inline Sample MakeSample(const testpe::VariantAInfection& inf = DefaultInfection(),
                         const testpe::ImageLayout& layout = testpe::TwoSectionLayout(0x1000,
                                                                                      kDataRaw)) {
  Sample s;
  s.image = testpe::PeImage::Build(layout);
  for (size_t i = kTextOffset; i < kTextOffset + 0x1000 && i < s.image.size(); ++i) {
    s.image.bytes()[i] = static_cast<uint8_t>(0x90 + i % 7);  // host code stand-in
  }
  EXPECT_TRUE(testpe::PlantVariantA(s.image, inf, &s.planted));
  return s;
}

// Writes the bytes to a file, opens it "rb" and hands the stream to fn; fn's answer, or
// false when the file could not be written or opened.
template <typename Fn>
bool WithReadStream(const std::vector<uint8_t>& bytes, Fn fn) {
  testfs::TempDir dir;
  const std::string path = dir.File("sample.exe");
  EXPECT_TRUE(testfs::WriteAll(path, bytes));
  FILE* f = std::fopen(path.c_str(), "rb");
  EXPECT_NE(f, nullptr);
  if (f == nullptr) return false;
  bool answer = fn(f);
  std::fclose(f);
  return answer;
}

// Runs Detect on the bytes as a file; the engine is kept on the heap (it holds 56 KB).
inline bool DetectBytes(const std::vector<uint8_t>& bytes, CVariantAEngine* engine) {
  return WithReadStream(bytes, [engine](FILE* f) { return engine->Detect(f); });
}

inline std::unique_ptr<CVariantAEngine> NewEngine() { return std::make_unique<CVariantAEngine>(); }

// Writes the bytes to a file, cleans it, and gives back the verdict and what is left.
inline int CleanBytes(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* after) {
  testfs::TempDir dir;
  const std::string path = dir.File("sample.exe");
  EXPECT_TRUE(testfs::WriteAll(path, bytes));
  int verdict = CleanFileA(path.c_str());
  EXPECT_TRUE(testfs::ReadAll(path, after));
  return verdict;
}

}  // namespace variant_a_test
