// Writes the fuzzer's seed inputs: a clean image and a few infected ones made by the test
// sample builder (inert data).
#include <cstdio>
#include <string>

#include "tests/support/pe_image.h"
#include "tests/support/test_files.h"
#include "tests/support/variant_a_sample.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  testpe::ImageLayout layout = testpe::TwoSectionLayout(0x1000, 0x9000);
  testfs::WriteAll(dir + "/clean.bin", testpe::PeImage::Build(layout).bytes());
  const uint32_t bodyOffsets[] = {0, 0x11, 0x7000};
  int n = 0;
  for (uint32_t bodyOffset : bodyOffsets) {
    testpe::PeImage image = testpe::PeImage::Build(layout);
    testpe::VariantAInfection inf;
    inf.callPosition = static_cast<uint32_t>(n * 100);
    inf.cellRva = 0x2000;
    inf.bodyAreaRva = 0x2010;
    inf.bodyOffsetInArea = bodyOffset;
    if (bodyOffset + testpe::kVariantABodySize > 0x9000 - 0x10) {
      inf.bodyBytes = 0x9000 - 0x10 - bodyOffset;
    }
    testpe::PlantedA planted;
    if (testpe::PlantVariantA(image, inf, &planted)) {
      testfs::WriteAll(dir + "/infected" + std::to_string(n) + ".bin", image.bytes());
    }
    ++n;
  }
  return 0;
}
