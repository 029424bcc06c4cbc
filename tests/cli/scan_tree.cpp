#include "tests/cli/scan_tree.h"

#include <cerrno>
#include <map>

#include "tests/support/pe_image.h"
#include "tests/support/test_files.h"
#include "tests/support/variant_a_sample.h"

namespace clitest {

const char kVariantA[] = "Win32.Quelder.A@mm";
const char kVariantB[] = "Win32.Quelder.B@mm";

const testpe::SampleFile& Sample(testpe::SampleKind kind) {
  // Map entries never move, so references handed out earlier stay valid as kinds are added.
  static std::map<testpe::SampleKind, testpe::SampleFile> made;
  auto found = made.find(kind);
  if (found == made.end()) found = made.emplace(kind, testpe::MakeSampleFile(kind)).first;
  return found->second;
}

const std::vector<uint8_t>& FarHeadersSample() {
  static const std::vector<uint8_t> bytes = [] {
    testpe::ImageLayout layout;
    layout.lfanew = 0x1100;
    layout.sections = {{".text", 0x1000, 0x1000, 0x1400, 0x1000, testpe::kScnCode},
                       {".data", 0x2000, 0x9000, 0x2400, 0x9000, testpe::kScnData}};
    testpe::PeImage image = testpe::PeImage::Build(layout);
    testpe::VariantAInfection infection;
    infection.callPosition = 0x40;
    infection.cellRva = 0x2000;
    infection.bodyAreaRva = 0x2100;
    infection.bodyOffsetInArea = 0x11;
    testpe::PlantedA planted;
    if (!testpe::PlantVariantA(image, infection, &planted)) return std::vector<uint8_t>();
    return image.bytes();
  }();
  return bytes;
}

bool MakeFolders(const std::string& path) {
  // Starting at 1 skips a leading slash: "/a/b/c" makes "/a" and "/a/b" here, and "/a/b/c" last.
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    if (mkdir(path.substr(0, slash).c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool PlantTree(const std::string& root, const std::vector<Planted>& files) {
  for (const Planted& file : files) {
    const std::string path = root + "/" + file.relative;
    const size_t slash = path.find_last_of('/');
    if (!MakeFolders(path.substr(0, slash))) return false;
    if (!testfs::WriteAll(path, Sample(file.kind).bytes)) return false;
  }
  return true;
}

bool FileState::operator==(const FileState& other) const {
  return bytes == other.bytes && mode == other.mode && mtime.tv_sec == other.mtime.tv_sec &&
         mtime.tv_nsec == other.mtime.tv_nsec && ctime.tv_sec == other.ctime.tv_sec &&
         ctime.tv_nsec == other.ctime.tv_nsec;
}

FileState StateOf(const std::string& path) {
  FileState state;
  testfs::ReadAll(path, &state.bytes);
  struct stat st;
  if (lstat(path.c_str(), &st) == 0) {
    state.mode = st.st_mode;
    state.mtime = st.st_mtim;
    state.ctime = st.st_ctim;
  }
  return state;
}

std::string FindingLine(const std::string& path, const char* variant, const char* status) {
  return path + ": " + variant + " " + status;
}

}  // namespace clitest
