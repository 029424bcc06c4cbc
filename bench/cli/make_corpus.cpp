// Makes the scanner benchmark's corpus: the real PE files of the Wine packages in nested
// folders, small text and random files, a few large files, PE files cut short, and files
// that start with "MZ" but are no PE image. The same bytes on every run (fixed seed). With
// COPIES, that many copies of the set side by side (the large files in the first only), so
// that even the fastest configuration runs long enough to be timed.
//
//   qc_make_corpus OUT_DIR [COPIES]
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/support/test_files.h"
#include "tests/support/wine_corpus.h"

namespace {

constexpr int kTextFiles = 3000;
constexpr int kRandomFiles = 1500;
constexpr int kTruncatedFiles = 500;
constexpr int kFalseMzFiles = 500;
constexpr int kLargeFiles = 3;
constexpr size_t kLargeFileSize = 48u << 20;

bool MakeFolders(const std::string& path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    if (mkdir(path.substr(0, slash).c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

// Three levels of folders, so that the walk has depth as a real volume does.
std::string Nested(const std::string& root, const char* kind, int index) {
  return root + "/" + kind + "/d" + std::to_string(index % 7) + "/e" +
         std::to_string(index / 7 % 5) + "/f" + std::to_string(index / 35);
}

bool Put(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
  return MakeFolders(folder) && testfs::WriteAll(folder + "/" + name, bytes);
}

std::vector<uint8_t> RandomBytes(std::mt19937& random, size_t length) {
  std::vector<uint8_t> bytes(length);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

std::vector<uint8_t> TextBytes(std::mt19937& random, size_t length) {
  static const char kWords[] = "the quick brown fox jumps over a lazy dog\n";
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i)
    bytes[i] = static_cast<uint8_t>(kWords[(i + random() % 3) % (sizeof kWords - 1)]);
  return bytes;
}

// One copy of the set below `root`; the large files only with `withLarge`.
bool WriteSet(const std::string& root, const std::vector<std::string>& wine, bool withLarge,
              int* written) {
  std::mt19937 random(20240229);
  bool ok = true;
  std::vector<std::vector<uint8_t>> images;
  for (size_t i = 0; i < wine.size(); ++i) {
    std::vector<uint8_t> bytes;
    if (!testfs::ReadAll(wine[i], &bytes)) continue;
    const std::string name = wine[i].substr(wine[i].find_last_of('/') + 1);
    ok = ok && Put(Nested(root, "wine", static_cast<int>(i)), name, bytes);
    if (bytes.size() < (4u << 20)) images.push_back(std::move(bytes));
    ++*written;
  }
  for (int i = 0; i < kTextFiles; ++i, ++*written) {
    ok = ok && Put(Nested(root, "text", i), "note" + std::to_string(i) + ".txt",
                   TextBytes(random, 100 + random() % 4000));
  }
  for (int i = 0; i < kRandomFiles; ++i, ++*written) {
    ok = ok && Put(Nested(root, "random", i), "blob" + std::to_string(i) + ".bin",
                   RandomBytes(random, 1 + random() % 65536));
  }
  for (int i = 0; i < kTruncatedFiles && !images.empty(); ++i, ++*written) {
    std::vector<uint8_t> bytes = images[random() % images.size()];
    bytes.resize(std::min<size_t>(bytes.size(), 64 + random() % 8192));
    ok = ok && Put(Nested(root, "truncated", i), "cut" + std::to_string(i) + ".exe", bytes);
  }
  for (int i = 0; i < kFalseMzFiles; ++i, ++*written) {
    std::vector<uint8_t> bytes = RandomBytes(random, 64 + random() % 16384);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    ok = ok && Put(Nested(root, "mz", i), "mz" + std::to_string(i) + ".exe", bytes);
  }
  for (int i = 0; withLarge && i < kLargeFiles; ++i, ++*written) {
    ok = ok && Put(root + "/large", "large" + std::to_string(i) + ".bin",
                   RandomBytes(random, kLargeFileSize));
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const int copies = argc == 3 ? std::atoi(argv[2]) : 1;
  if (argc < 2 || argc > 3 || copies < 1) {
    std::fprintf(stderr, "usage: qc_make_corpus OUT_DIR [COPIES]\n");
    return 2;
  }
  const std::string root = argv[1];
  const std::vector<std::string> wine = testfs::WinePeCorpus();
  int written = 0;
  bool ok = true;
  for (int copy = 0; copy < copies && ok; ++copy) {
    const std::string below = copies == 1 ? root : root + "/copy" + std::to_string(copy);
    ok = WriteSet(below, wine, copy == 0, &written);
  }
  if (!ok) {
    std::fprintf(stderr, "qc_make_corpus: could not write below %s\n", root.c_str());
    return 1;
  }
  std::printf("%d files (%d copies of %zu Wine PE files) below %s\n", written, copies, wine.size(),
              root.c_str());
  return 0;
}
