// Trees of sample files for the scanner's tests, and what a file looked like at one moment.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/sample_files.h"

namespace clitest {

struct Planted {
  std::string relative;  // below the tree's root; folders are made on the way
  testpe::SampleKind kind;
};

// The sample of a kind, made once per test program.
const testpe::SampleFile& Sample(testpe::SampleKind kind);

// A variant A sample whose PE headers begin beyond the first 4 KB, where the scanner reads a
// block of headers of their own before the engines.
const std::vector<uint8_t>& FarHeadersSample();

// Writes every sample below root; false when one could not be written.
bool PlantTree(const std::string& root, const std::vector<Planted>& files);

bool MakeFolders(const std::string& path);  // and every missing folder above it

// Bytes, permission bits and time stamps.
struct FileState {
  std::vector<uint8_t> bytes;
  mode_t mode = 0;
  struct timespec mtime = {};
  struct timespec ctime = {};
  bool operator==(const FileState& other) const;
};
FileState StateOf(const std::string& path);

// The output line of a finding, as the scanner writes it.
std::string FindingLine(const std::string& path, const char* variant, const char* status);

extern const char kVariantA[];
extern const char kVariantB[];

}  // namespace clitest
