// Writes the variant B fuzzers' seeds into the folder named on the command line: a clean
// image and infections of every form the planter makes (inert data): each instruction that
// names the cell, both keystream forms, the header marker in each of its fields or none, and
// an unaligned last section.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tests/support/pe_image.h"
#include "tests/support/sample_files.h"
#include "tests/support/variant_b_sample.h"

namespace {

testpe::PeImage Host() {
  testpe::PeImage image = testpe::PeImage::Build(testpe::TwoSectionLayout(0x1000, 0x1000));
  for (size_t i = 0x400; i < 0x1400; ++i) image.bytes()[i] = static_cast<uint8_t>(0x40 + i % 13);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  mkdir(dir.c_str(), 0755);
  bool ok = Host().Save(dir + "/clean.exe");
  ok = testpe::WriteSampleFile(dir + "/sample_both.exe", testpe::SampleKind::kBothVariants) && ok;
  const testpe::VariantBInstruction instructions[] = {
      testpe::VariantBInstruction::kMovEax, testpe::VariantBInstruction::kMovEdx,
      testpe::VariantBInstruction::kMovEcx, testpe::VariantBInstruction::kPushDword};
  const testpe::VariantBMarker markers[] = {
      testpe::VariantBMarker::kNone, testpe::VariantBMarker::kNumberOfSymbols,
      testpe::VariantBMarker::kPointerToLinenumbers, testpe::VariantBMarker::kNumberOfLinenumbers};
  int n = 0;
  for (int form = 1; form <= 2; ++form) {
    for (int i = 0; i < 4; ++i) {
      testpe::PeImage image = Host();
      testpe::VariantBInfection inf;
      inf.form = form;
      inf.instruction = instructions[i];
      inf.marker = markers[(i + form) % 4];
      inf.rotation = static_cast<uint32_t>(3 + 7 * i);
      inf.rawShift = i == 3 ? 0x40 : 0;
      testpe::PlantedB planted;
      ok = testpe::PlantVariantB(image, inf, &planted) &&
           image.Save(dir + "/infected" + std::to_string(n++) + ".exe") && ok;
    }
  }
  return ok ? 0 : 1;
}
