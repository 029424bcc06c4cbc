// File helpers for tests that work the same in both builds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testfs {

// A fresh, empty directory under the system's temporary folder, removed with its files
// when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const;

 private:
  std::string path_;
};

// `name` inside the folder `dir`, with this build's path separator.
std::string JoinPath(const std::string& dir, const std::string& name);

// Makes the folder `path` (its parent must exist); false when it could not.
bool MakeDirectory(const std::string& path);

bool ReadAll(const std::string& path, std::vector<uint8_t>* out);
bool WriteAll(const std::string& path, const std::vector<uint8_t>& data);
bool Exists(const std::string& path);

// Sets a file's attributes as a test needs them. Under Wine, as an ordinary user, hidden and
// system can no longer be recorded once the file is read-only, so they are set first.
bool SetTestAttributes(const std::string& path, unsigned long attributes);

// True when the Windows tests run under Wine as root (see tools/wine-run.sh): then every
// file can be written, whatever its read-only attribute says.
bool WineRunsAsRoot();

// The path under which a program of this build sees a file of the build machine: itself
// natively, "Z:" and backslashes under Wine.
std::string HostPath(const std::string& unixPath);

// The index of the first byte where a and b differ, or -1 when they are equal; a length
// difference counts as a difference at the shorter length.
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

}  // namespace testfs
