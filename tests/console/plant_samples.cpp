// Plants inert infected files for ctrl_c.sh and tells afterwards what became of them.
// Usage: plant_samples plant DIR N   N files "infected I.exe" carrying both variants;
//        plant_samples check DIR N   prints "repaired R untouched U partial P" and exits 0
//                                    when no file was left half repaired and some were not
//                                    reached (the run stopped before its end).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/sample_files.h"
#include "tests/support/test_files.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string dir = argv[2];
  const int count = std::atoi(argv[3]);
  const testpe::SampleFile sample = testpe::MakeSampleFile(testpe::SampleKind::kBothVariants);
  int repaired = 0, untouched = 0, partial = 0;
  for (int i = 0; i < count; ++i) {
    const std::string path = testfs::JoinPath(dir, "infected " + std::to_string(i) + ".exe");
    if (std::strcmp(argv[1], "plant") == 0) {
      if (!testfs::WriteAll(path, sample.bytes)) return 1;
      continue;
    }
    std::vector<uint8_t> bytes;
    if (!testfs::ReadAll(path, &bytes)) return 1;
    if (testfs::FirstDifference(sample.repaired, bytes) == -1) {
      ++repaired;
    } else if (testfs::FirstDifference(sample.bytes, bytes) == -1) {
      ++untouched;
    } else {
      ++partial;
    }
  }
  if (std::strcmp(argv[1], "check") != 0) return 0;
  std::printf("repaired %d untouched %d partial %d\n", repaired, untouched, partial);
  return partial == 0 && untouched > 0 ? 0 : 1;
}
