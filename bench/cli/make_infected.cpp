// Makes the repair benchmark's files: COUNT copies of one inert infected sample (variant A,
// variant B, or both in one file), in folders of 100, with the bytes every repair must leave
// beside them for the check after a run.
//
//   qc_make_infected OUT_DIR a|b|both COUNT
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/sample_files.h"
#include "tests/support/test_files.h"

int main(int argc, char** argv) {
  const std::string kind = argc == 4 ? argv[2] : "";
  const int count = argc == 4 ? std::atoi(argv[3]) : 0;
  if (count < 1 || (kind != "a" && kind != "b" && kind != "both")) {
    std::fprintf(stderr, "usage: qc_make_infected OUT_DIR a|b|both COUNT\n");
    return 2;
  }
  const testpe::SampleFile sample =
      testpe::MakeSampleFile(kind == "a"   ? testpe::SampleKind::kVariantA
                             : kind == "b" ? testpe::SampleKind::kVariantB
                                           : testpe::SampleKind::kBothVariants);
  const std::string root = argv[1];
  bool ok = (mkdir(root.c_str(), 0755) == 0 || errno == EEXIST) &&
            testfs::WriteAll(root + ".repaired", sample.repaired);
  for (int i = 0; i < count && ok; ++i) {
    const std::string folder = root + "/d" + std::to_string(i / 100);
    ok = (mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST) &&
         testfs::WriteAll(folder + "/prog" + std::to_string(i) + ".exe", sample.bytes);
  }
  if (!ok) {
    std::fprintf(stderr, "qc_make_infected: could not write below %s\n", root.c_str());
    return 1;
  }
  return 0;
}
