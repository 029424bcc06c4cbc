// Writes the seed corpus of the variant B fuzzer into the folder named on the command line.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tests/support/pe_image.h"
#include "tests/support/variant_b_sample.h"

namespace {

// Builds a plain synthetic image and saves it untouched, then plants the infection each table row
// describes into a freshly built image and saves that too. The exit code is 2 for wrong arguments,
// 1 when some file could not be made and 0 otherwise.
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
  // The result is not checked, so a folder that already exists is accepted.
  mkdir(dir.c_str(), 0755);
  bool ok = Host().Save(dir + "/clean.exe");
  struct Seed {
    const char* name;
    int form;
    testpe::VariantBMarker marker;
    testpe::VariantBInstruction instruction;
  } seeds[] = {
      {"form1.exe", 1, testpe::VariantBMarker::kNone, testpe::VariantBInstruction::kMovEax},
      {"form2_marked.exe", 2, testpe::VariantBMarker::kNumberOfSymbols,
       testpe::VariantBInstruction::kPushDword},
  };
  for (const Seed& s : seeds) {
    testpe::PeImage image = Host();
    testpe::VariantBInfection inf;
    inf.form = s.form;
    inf.marker = s.marker;
    inf.instruction = s.instruction;
    testpe::PlantedB planted;
    // The earlier result stands last in the chain, so one failed seed does not keep the later ones
    // from being written.
    ok = testpe::PlantVariantB(image, inf, &planted) && image.Save(dir + "/" + s.name) && ok;
  }
  return ok ? 0 : 1;
}
