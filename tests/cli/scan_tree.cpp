/*
 * Plants folders of sample files and records what a file looks like, so that two records can be
 * compared. PlantTree has MakeFolders create the folders above a file, then writes the bytes
 * Sample keeps for its kind. Comparing StateOf from before and after a run also reveals a rewrite
 * with equal bytes, through the time stamps.
 */
#include "tests/cli/scan_tree.h"

#include <cerrno>
#include <map>

#include "tests/support/test_files.h"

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
