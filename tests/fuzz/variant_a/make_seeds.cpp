// Writes the variant A fuzzer's seeds into the folder named on the command line: a clean
// image, the scan tests' samples, and infections with the body at the start of its area, at
// an odd offset, and cut by the end of the file (inert data).
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tests/support/pe_image.h"
#include "tests/support/sample_files.h"
#include "tests/support/test_files.h"
#include "tests/support/variant_a_sample.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  mkdir(dir.c_str(), 0755);
  const testpe::ImageLayout layout = testpe::TwoSectionLayout(0x1000, 0x9000);
  bool ok = testfs::WriteAll(dir + "/clean.bin", testpe::PeImage::Build(layout).bytes());
  ok = testpe::WriteSampleFile(dir + "/sample_a.bin", testpe::SampleKind::kVariantA) && ok;
  ok = testpe::WriteSampleFile(dir + "/sample_both.bin", testpe::SampleKind::kBothVariants) && ok;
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
    ok = testpe::PlantVariantA(image, inf, &planted) &&
         testfs::WriteAll(dir + "/infected" + std::to_string(n) + ".bin", image.bytes()) && ok;
    ++n;
  }
  return ok ? 0 : 1;
}
