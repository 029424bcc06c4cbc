// CleanFileB on a clean file, on an infected one, and on the worst cases the format allows:
// every entry-window position a candidate whose chain reaches the body area.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engines/variant_b/variant_b_engine.h"
#include "tests/support/pe_image.h"
#include "tests/support/test_files.h"
#include "tests/support/variant_b_sample.h"

namespace {

testpe::PeImage Host() {
  testpe::PeImage image = testpe::PeImage::Build(testpe::TwoSectionLayout(0x1000, 0x2000));
  for (size_t i = 0x400; i < 0x1400; ++i) image.bytes()[i] = static_cast<uint8_t>(0x40 + i % 13);
  return image;
}

struct Infected {
  testpe::PeImage image;
  testpe::PlantedB planted;
};

Infected MakeInfected(const testpe::VariantBInfection& inf = testpe::VariantBInfection()) {
  Infected s{Host(), {}};
  if (!testpe::PlantVariantB(s.image, inf, &s.planted)) std::abort();
  return s;
}

// A1 at every one of the 508 positions names 0xA1A1A1A1; an image base that maps it onto the
// cell sends every candidate to the body area. With `withMarker` false the marker call is
// gone (each candidate costs the area's read and the marker search); with it true the body's
// key words are 0, which passes the prediction of all 64 combinations, and the checksum
// fails, so each candidate also pays for 64 full decryptions.
std::vector<uint8_t> WorstCase(bool withMarker) {
  testpe::VariantBInfection inf;
  inf.firstKey = 0;
  inf.constant = 0;
  inf.rightChecksum = false;
  Infected s = MakeInfected(inf);
  testpe::PeImage& image = s.image;
  const uint32_t base = image.ImageBase();
  const uint32_t cellRva = image.Section(s.planted.lastSection).virtualAddress +
                           (s.planted.cellOffset - s.planted.sectionRawOffset);
  const uint32_t target = image.Le32(s.planted.cellOffset) - base;
  const uint32_t newBase = 0xA1A1A1A1u - cellRva;
  image.SetLe32(image.OptionalOffset() + 28, newBase);
  image.SetLe32(s.planted.cellOffset, newBase + target);
  image.Fill(s.planted.entryOffset, 0xA1, 512);
  if (!withMarker) image.bytes()[s.planted.markerOffset] = 0x90;
  return image.bytes();
}

// The most candidates with addresses of their own (A1 and its address every five bytes: 102),
// each through a cell of its own to a body area of its own in the last section, each area
// holding the marker call and a body whose key words pass the prediction of all 64
// combinations and whose checksum fails.
std::vector<uint8_t> DistinctAreasWorstCase() {
  const uint32_t candidates = 102;
  const uint32_t areaStride = 0x7800;  // a whole area, file-aligned
  testpe::VariantBInfection inf;
  inf.firstKey = 0;
  inf.constant = 0;
  inf.rightChecksum = false;
  inf.rawSize = areaStride * candidates + 0x400;
  Infected s = MakeInfected(inf);
  testpe::PeImage& image = s.image;
  const uint32_t base = image.ImageBase();
  const std::vector<uint8_t> area(
      image.bytes().begin() + s.planted.bodyAreaOffset,
      image.bytes().begin() + s.planted.bodyAreaOffset + testpe::kVariantBGreatestArea);
  const uint32_t sectionRva = image.Section(s.planted.lastSection).virtualAddress;
  for (uint32_t k = 0; k < candidates; ++k) {
    const uint32_t areaOffset = s.planted.sectionRawOffset + areaStride * k;
    image.Put(areaOffset, area.data(), static_cast<uint32_t>(area.size()));
    const uint32_t cellRva = 0x2000 + 4 * k;  // in .data
    image.SetLe32(0x1400 + 4 * k, base + sectionRva + areaStride * k);
    image.bytes()[s.planted.entryOffset + 5 * k] = 0xA1;
    image.SetLe32(s.planted.entryOffset + 5 * k + 1, base + cellRva);
  }
  return image.bytes();
}

void RunOnUnchangedFile(benchmark::State& state, const std::vector<uint8_t>& bytes) {
  testfs::TempDir dir;
  const std::string path = dir.File("sample.exe");
  if (!testfs::WriteAll(path, bytes)) std::abort();
  for (auto _ : state) {
    if (CleanFileB(path.c_str()) != VERDICT_NOT_INFECTED) std::abort();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
}

void BM_CleanFileB_Clean(benchmark::State& state) { RunOnUnchangedFile(state, Host().bytes()); }

void BM_CleanFileB_Infected(benchmark::State& state) {
  const Infected s = MakeInfected();
  testfs::TempDir dir;
  const std::string path = dir.File("sample.exe");
  for (auto _ : state) {
    state.PauseTiming();
    if (!s.image.Save(path)) std::abort();
    state.ResumeTiming();
    if (CleanFileB(path.c_str()) != VERDICT_CLEANED) std::abort();
  }
}

void BM_CleanFileB_WorstCaseChains(benchmark::State& state) {
  RunOnUnchangedFile(state, WorstCase(false));
}

void BM_CleanFileB_WorstCaseAllTrials(benchmark::State& state) {
  RunOnUnchangedFile(state, WorstCase(true));
}

void BM_CleanFileB_WorstCaseDistinctAreas(benchmark::State& state) {
  RunOnUnchangedFile(state, DistinctAreasWorstCase());
}

}  // namespace

BENCHMARK(BM_CleanFileB_Clean);
BENCHMARK(BM_CleanFileB_Infected);
BENCHMARK(BM_CleanFileB_WorstCaseChains)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanFileB_WorstCaseAllTrials)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanFileB_WorstCaseDistinctAreas)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
