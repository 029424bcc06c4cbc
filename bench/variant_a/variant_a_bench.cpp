// CleanFileA on a typical clean PE file and on the worst cases the detection allows.
#include <benchmark/benchmark.h>

#include "engines/variant_a/variant_a_engine.h"
#include "tests/support/pe_image.h"
#include "tests/support/test_files.h"
#include "tests/support/variant_a_sample.h"

namespace {

// A real program nobody here wrote when the machine has one; our two-section image else.
std::vector<uint8_t> TypicalCleanFile() {
  std::vector<uint8_t> bytes;
  if (testfs::ReadAll("/usr/lib/i386-linux-gnu/wine/i386-windows/notepad.exe", &bytes)) return bytes;
  return testpe::PeImage::Build(testpe::TwoSectionLayout()).bytes();
}

// Every other entry-window position holds FF 15; each of the 128 candidates six bytes
// apart has its own cell and its own readable 32 KB body area without a body. Between them
// stand further FF 15 pairs whose chains break at once.
std::vector<uint8_t> DistinctAreasWorstCase() {
  const uint32_t areaSize = 0x8000;
  const uint32_t candidates = 128;
  testpe::ImageLayout layout = testpe::TwoSectionLayout(0x1000, 0x1000 + areaSize * candidates);
  testpe::PeImage image = testpe::PeImage::Build(layout);
  const uint32_t base = image.ImageBase();
  for (uint32_t k = 0; k < candidates; ++k) {
    const uint32_t p = 0x400 + 6 * k;
    image.SetLe16(p, 0x15FF);
    image.SetLe32(p + 2, base + 0x2000 + 4 * k);                               // cell k
    image.SetLe32(0x1400 + 4 * k, base + 0x2000 + 0x1000 + areaSize * k);  // area k
  }
  for (uint32_t off = 0x1400 + 0x1000; off < image.size(); ++off) {
    image.bytes()[off] = static_cast<uint8_t>(off * 2654435761u >> 24);  // no body anywhere
  }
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
  for (uint32_t off = 0x1400 + 0x1000; off < image.size(); ++off) {
    image.bytes()[off] = static_cast<uint8_t>(off * 2654435761u >> 24);
  }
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
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_CleanFileA_TypicalClean(benchmark::State& state) {
  RunClean(state, TypicalCleanFile(), VERDICT_NOT_INFECTED);
}
BENCHMARK(BM_CleanFileA_TypicalClean)->Unit(benchmark::kMicrosecond);

void BM_CleanFileA_WorstCaseDistinctAreas(benchmark::State& state) {
  RunClean(state, DistinctAreasWorstCase(), VERDICT_NOT_INFECTED);
}
BENCHMARK(BM_CleanFileA_WorstCaseDistinctAreas)->Unit(benchmark::kMillisecond);

void BM_CleanFileA_WorstCaseSameArea(benchmark::State& state) {
  RunClean(state, SameAreaWorstCase(), VERDICT_NOT_INFECTED);
}
BENCHMARK(BM_CleanFileA_WorstCaseSameArea)->Unit(benchmark::kMillisecond);

void BM_CleanFileA_InfectedRepair(benchmark::State& state) {
  testpe::ImageLayout layout = testpe::TwoSectionLayout(0x1000, 0x9000);
  testpe::PeImage image = testpe::PeImage::Build(layout);
  testpe::VariantAInfection inf;
  inf.callPosition = 700;
  inf.cellRva = 0x2000;
  inf.bodyAreaRva = 0x2100;
  inf.bodyOffsetInArea = 0x7000;
  inf.bodyBytes = 0x9000 - 0x100 - 0x7000;
  testpe::PlantedA planted;
  testpe::PlantVariantA(image, inf, &planted);
  testfs::TempDir dir;
  const std::string path = dir.File("infected.exe");
  for (auto _ : state) {
    state.PauseTiming();
    testfs::WriteAll(path, image.bytes());
    state.ResumeTiming();
    benchmark::DoNotOptimize(CleanFileA(path.c_str()));
  }
}
BENCHMARK(BM_CleanFileA_InfectedRepair)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
