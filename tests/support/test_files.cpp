/*
 * Gives tests one set of file operations over two platforms: the Windows branches call the system
 * directly, the others use POSIX calls and a Win32 layer for attributes. TempDir creates its own
 * directory and deletes the whole tree when it goes, so files made under it need no cleanup of
 * their own. A test builds paths with File or JoinPath and passes them to the read, write and
 * attribute helpers. Failures come back as false, except that a TempDir that cannot be made aborts
 * the program.
 */
#include "tests/support/test_files.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32_api.h"
#endif

namespace testfs {
namespace {

#ifdef _WIN32
void RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string name = fd.cFileName;
      // In a do-while loop, continue goes to the FindNextFileA condition, so the search still
      // advances.
      if (name == "." || name == "..") continue;
      std::string full = dir + "\\" + name;
      // DeleteFileA refuses a read-only file, and tests do set that attribute, so it is cleared
      // first.
      SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        DeleteFileA(full.c_str());
      }
    } while (FindNextFileA(h, &fd));
    // The search handle keeps the directory open and has to be closed before the directory can be
    // removed.
    FindClose(h);
  }
  RemoveDirectoryA(dir.c_str());
}
#else
void RemoveTree(const std::string& dir) {
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      std::string full = dir + "/" + name;
      struct stat st;
      // lstat does not follow links: a link to a directory is unlinked itself, and the tree it
      // points to is left alone.
      if (lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        RemoveTree(full);
      } else {
        unlink(full.c_str());
      }
    }
    closedir(d);
  }
  rmdir(dir.c_str());
}
#endif

}  // namespace

TempDir::TempDir() {
#ifdef _WIN32
  char base[MAX_PATH];
  DWORD n = GetTempPathA(MAX_PATH, base);
  // GetTempPathA returns 0 on failure and the needed length when the buffer is too small; both
  // lead to the fallback.
  std::string root = (n > 0 && n < MAX_PATH) ? std::string(base, n) : std::string("C:\\");
  static unsigned counter = 0;
  // Creating the directory is itself the test for a free name. A name left over from an earlier
  // process with the same id moves on to the next number; any other error would repeat, so it
  // aborts.
  for (;;) {
    std::string candidate =
        root + "qc" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++counter);
    if (CreateDirectoryA(candidate.c_str(), nullptr)) {
      path_ = candidate;
      break;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) std::abort();
  }
#else
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/qcXXXXXX";
  // mkdtemp writes the chosen name over the X characters in place, so it needs a writable buffer.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) std::abort();
  path_ = buf.data();
#endif
}

TempDir::~TempDir() { RemoveTree(path_); }

std::string TempDir::File(const std::string& name) const { return JoinPath(path_, name); }

std::string JoinPath(const std::string& dir, const std::string& name) {
#ifdef _WIN32
  return dir + "\\" + name;
#else
  return dir + "/" + name;
#endif
}

bool MakeDirectory(const std::string& path) {
#ifdef _WIN32
  return CreateDirectoryA(path.c_str(), nullptr) != 0;
#else
  return mkdir(path.c_str(), 0777) == 0;
#endif
}

// *out is cleared only after the file has opened; if it cannot be opened, the former contents
// stay.
bool ReadAll(const std::string& path, std::vector<uint8_t>* out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  out->clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
  std::fclose(f);
  return true;
}

bool WriteAll(const std::string& path, const std::vector<uint8_t>& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  // Empty data still creates or truncates the file. In the return below, fclose stands first so
  // that the file is closed even after a short write, and its result counts because buffered bytes
  // may fail to reach the disk only then.
  bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
  return std::fclose(f) == 0 && ok;
}

// A file that is present but cannot be opened for reading counts as missing.
bool Exists(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

bool SetTestAttributes(const std::string& path, unsigned long attributes) {
  const DWORD wanted = static_cast<DWORD>(attributes);
  // For read-only plus hidden, the first call sets hidden alone and the second sets both.
  if ((wanted & FILE_ATTRIBUTE_READONLY) &&
      !SetFileAttributesA(path.c_str(), wanted & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))) {
    return false;
  }
  return SetFileAttributesA(path.c_str(), wanted) != 0;
}

bool WineRunsAsRoot() {
#ifdef _WIN32
  const char* flag = std::getenv("QC_WINE_AS_ROOT");
  return flag != nullptr && flag[0] == '1';
#else
  return false;
#endif
}

// "/a/b" becomes "Z:\a\b" on Windows.
std::string HostPath(const std::string& unixPath) {
#ifdef _WIN32
  std::string p = "Z:" + unixPath;
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  return p;
#else
  return unixPath;
#endif
}

// {1, 2} against {1, 2, 3} gives 2, the shorter length.
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return static_cast<long>(i);
  }
  return a.size() == b.size() ? -1 : static_cast<long>(n);
}

}  // namespace testfs
