// CleanFileA on a typical clean PE file, on an infected one, and on the worst cases the
// detection allows; each checks that it gets the verdict it is named for.
#include <benchmark/benchmark.h>

#include "engines/variant_a/variant_a_engine.h"
#include "tests/engines/variant_a/low_bytes_matching.h"
#include "tests/support/pe_image.h"
#include "tests/support/test_files.h"
#include "tests/support/variant_a_sample.h"

namespace {

// A real program nobody here wrote when the machine has one; our two-section image else.
std::vector<uint8_t> TypicalCleanFile() {
  std::vector<uint8_t> bytes;
  if (testfs::ReadAll("/usr/lib/i386-linux-gnu/wine/i386-windows/notepad.exe", &bytes))
    return bytes;
  return testpe::PeImage::Build(testpe::TwoSectionLayout()).bytes();
}

// Fills the image from `from` on with bytes in which no body starts.
void FillWithoutBody(testpe::PeImage& image, uint32_t from) {
  for (uint32_t off = from; off < image.size(); ++off) {
    image.bytes()[off] = static_cast<uint8_t>(off * 2654435761u >> 24);
  }
}

// Fills the image from `from` on with bytes in which every position passes the test of the
// low bytes alone; the verdict check would report a body that they held by chance.
void FillLowBytesMatching(testpe::PeImage& image, uint32_t from) {
  variant_a_test::FillLowBytesMatching(image.bytes().data() + from, image.size() - from, 1);
}

// FF 15 at every fourth entry-window position: the most candidates whose addresses can all
// differ (191). Candidate k's address 0x15FF0000 + 4k names cell k, which points at a body
// area of its own (`areaStride` apart, inside .data). With a stride of 32 KB every area is
// a distinct 32 KB read and search; with a small stride the areas overlap. `fill` writes
// the bytes of the areas.
std::vector<uint8_t> ManyAreasWorstCase(uint32_t areaStride,
                                        void (*fill)(testpe::PeImage&,
                                                     uint32_t) = FillWithoutBody) {
  const uint32_t candidates = 191;
  const uint32_t areasRva = 0x3000;
  const uint32_t dataRaw = 0x1000 + areaStride * candidates + 0x8000;
  testpe::PeImage image = testpe::PeImage::Build(testpe::TwoSectionLayout(0x1000, dataRaw));
  // .data starts at RVA 0x2000, file offset 0x1400; the cells lie at its start.
  const uint32_t base = 0x15FF0000u - 0x2000;
  image.SetLe32(image.OptionalOffset() + 28, base);
  fill(image, 0x1400 + 0x1000);
  for (uint32_t k = 0; k < candidates; ++k) {
    const uint32_t p = 0x400 + 4 * k;
    image.SetLe16(p, 0x15FF);
    image.SetLe16(p + 2, static_cast<uint16_t>(4 * k));  // with the next FF 15: 0x15FF0000 + 4k
    image.SetLe32(0x1400 + 4 * k, base + areasRva + areaStride * k);
  }
  image.SetLe16(0x400 + 4 * candidates, 0x15FF);  // the last address's upper half
  return image.bytes();
}

// FF 15 at every other position: 382 candidates whose address bytes are the next pairs, so
// all name the same cell and the same body area.
std::vector<uint8_t> SameAreaWorstCase() {
  testpe::ImageLayout layout = testpe::TwoSectionLayout(0x1000, 0x20000);
  testpe::PeImage image = testpe::PeImage::Build(layout);
  for (uint32_t p = 0; p < 768; p += 2) image.SetLe16(0x400 + p, 0x15FF);
  // 0x15FF15FF - image base must map: give the image a base that puts it into .data.
  const uint32_t cellRva = 0x2000 + 0x100;
  image.SetLe32(image.OptionalOffset() + 28, 0x15FF15FF - cellRva);
  image.SetLe32(0x1400 + 0x100, 0x15FF15FF - cellRva + 0x3000);
  FillWithoutBody(image, 0x1400 + 0x1000);
  return image.bytes();
}

// A file that declares the most section headers there can be (65535): the engine reads
// them all, and nothing else of the file costs much.
std::vector<uint8_t> MostSections() {
  testpe::PeImage image = testpe::PeImage::Build(testpe::TwoSectionLayout());
  image.SetLe16(image.NtOffset() + 6, 0xFFFF);
  image.bytes().resize(image.SectionTableOffset() + 40 * 0xFFFF, 0);
  return image.bytes();
}

void RunClean(benchmark::State& state, const std::vector<uint8_t>& bytes, int expected) {
  testfs::TempDir dir;
  const std::string path = dir.File("bench.exe");
  testfs::WriteAll(path, bytes);
  for (auto _ : state) {
    const int verdict = CleanFileA(path.c_str());
    if (verdict != expected) state.SkipWithError(VerdictName(verdict));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes.size()));
}

void BM_CleanFileA_TypicalClean(benchmark::State& state) {
  RunClean(state, TypicalCleanFile(), VERDICT_NOT_INFECTED);
}
BENCHMARK(BM_CleanFileA_TypicalClean)->Unit(benchmark::kMicrosecond);

void BM_CleanFileA_WorstCaseDistinctAreas(benchmark::State& state) {
  RunClean(state, ManyAreasWorstCase(0x8000), VERDICT_NOT_INFECTED);
}
BENCHMARK(BM_CleanFileA_WorstCaseDistinctAreas)->Unit(benchmark::kMillisecond);

// The same areas with every position passing the low-byte test: the most the dword test
// can be made to run.
void BM_CleanFileA_WorstCaseDistinctAreasLowBytesMatching(benchmark::State& state) {
  RunClean(state, ManyAreasWorstCase(0x8000, FillLowBytesMatching), VERDICT_NOT_INFECTED);
}
BENCHMARK(BM_CleanFileA_WorstCaseDistinctAreasLowBytesMatching)->Unit(benchmark::kMillisecond);

void BM_CleanFileA_WorstCaseOverlappingAreas(benchmark::State& state) {
  RunClean(state, ManyAreasWorstCase(1), VERDICT_NOT_INFECTED);
}
BENCHMARK(BM_CleanFileA_WorstCaseOverlappingAreas)->Unit(benchmark::kMillisecond);

void BM_CleanFileA_WorstCaseSameArea(benchmark::State& state) {
  RunClean(state, SameAreaWorstCase(), VERDICT_NOT_INFECTED);
}
BENCHMARK(BM_CleanFileA_WorstCaseSameArea)->Unit(benchmark::kMillisecond);

void BM_CleanFileA_MostSections(benchmark::State& state) {
  RunClean(state, MostSections(), VERDICT_NOT_INFECTED);
}
BENCHMARK(BM_CleanFileA_MostSections)->Unit(benchmark::kMillisecond);

void BM_CleanFileA_InfectedRepair(benchmark::State& state) {
  testpe::ImageLayout layout = testpe::TwoSectionLayout(0x1000, 0x9000);
  testpe::PeImage image = testpe::PeImage::Build(layout);
  testpe::VariantAInfection inf;
  inf.callPosition = 700;
  inf.cellRva = 0x2000;
  inf.bodyAreaRva = 0x2100;
  inf.bodyOffsetInArea = 0x1000;  // the whole body lies inside .data
  testpe::PlantedA planted;
  if (!testpe::PlantVariantA(image, inf, &planted)) {
    state.SkipWithError("the sample could not be planted");
    return;
  }
  testfs::TempDir dir;
  const std::string path = dir.File("infected.exe");
  for (auto _ : state) {
    state.PauseTiming();
    testfs::WriteAll(path, image.bytes());
    state.ResumeTiming();
    const int verdict = CleanFileA(path.c_str());
    if (verdict != VERDICT_CLEANED) state.SkipWithError(VerdictName(verdict));
  }
}
BENCHMARK(BM_CleanFileA_InfectedRepair)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
