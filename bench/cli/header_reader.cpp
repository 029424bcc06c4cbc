// The scanner benchmark's reference: walks the folders as quelder-scan does (regular files
// only, no links followed) and, for each file, opens it and reads just what a PE header
// check needs (see header_check.h). One thread.
//
//   qc_header_reader PATH...
#include <ftw.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "bench/cli/header_check.h"

namespace {

uint64_t g_files = 0;
uint64_t g_images = 0;

int Visit(const char* path, const struct stat* st, int type, struct FTW*) {
  if (type != FTW_F || !S_ISREG(st->st_mode)) return 0;
  bool image = false;
  if (!CheckFileHeaders(path, &image)) return 0;
  ++g_files;
  if (image) ++g_images;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 1; i < argc; ++i) nftw(argv[i], Visit, 64, FTW_PHYS);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("files %llu images %llu seconds %.6f files_per_second %.0f\n",
              static_cast<unsigned long long>(g_files), static_cast<unsigned long long>(g_images),
              seconds, seconds > 0 ? static_cast<double>(g_files) / seconds : 0.0);
  return 0;
}
