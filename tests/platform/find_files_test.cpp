// The system's directory search as the walk uses it: one whole directory at a time.
// The same cases run against Windows (under Wine) and against our native layer.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/win32_api.h"
#include "tests/support/test_files.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

using testfs::JoinPath;

// Every entry the search gives for `pattern`, name to attribute bits; false when the search
// could not be opened.
bool List(const std::string& pattern, std::map<std::string, DWORD>* entries) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  do {
    (*entries)[entry.cFileName] = entry.dwFileAttributes;
  } while (FindNextFileA(search, &entry));
  // Past the end the search stays at its end.
  EXPECT_FALSE(FindNextFileA(search, &entry));
  EXPECT_TRUE(FindClose(search));
  return true;
}

class FindFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testfs::WriteAll(dir_.File("plain.txt"), {'x'}));
    ASSERT_TRUE(testfs::WriteAll(dir_.File("ro"), {'y'}));
    ASSERT_TRUE(SetFileAttributesA(dir_.File("ro").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(testfs::MakeDirectory(dir_.File("sub")));
    ASSERT_TRUE(testfs::WriteAll(JoinPath(dir_.File("sub"), "inner"), {'z'}));
  }
  void TearDown() override { SetFileAttributesA(dir_.File("ro").c_str(), FILE_ATTRIBUTE_NORMAL); }

  testfs::TempDir dir_;
};

TEST_F(FindFiles, ListsEveryEntryWithItsDirectoryAndReadOnlyBits) {
  for (const char* wildcard : {"*.*", "*"}) {
    std::map<std::string, DWORD> entries;
    ASSERT_TRUE(List(JoinPath(dir_.path(), wildcard), &entries)) << wildcard;
    // Columns: name, directory bit, read-only bit.
    const struct {
      const char* name;
      bool directory, readOnly;
    } expected[] = {
        {".", true, false},  {"..", true, false},  {"plain.txt", false, false},
        {"ro", false, true}, {"sub", true, false},
    };
    EXPECT_EQ(entries.size(), 5u) << wildcard;
    for (const auto& e : expected) {
      const auto it = entries.find(e.name);
      ASSERT_NE(it, entries.end()) << wildcard << " " << e.name;
      EXPECT_EQ((it->second & FILE_ATTRIBUTE_DIRECTORY) != 0, e.directory)
          << wildcard << " " << e.name;
      EXPECT_EQ((it->second & FILE_ATTRIBUTE_READONLY) != 0, e.readOnly)
          << wildcard << " " << e.name;
    }
  }
}

TEST_F(FindFiles, FoldersThatCannotBeListedGiveNoSearch) {
  // Columns: what the pattern's folder is.
  const struct {
    const char* what;
    std::string folder;
  } cases[] = {
      {"missing", dir_.File("missing")},
      {"below a missing one", JoinPath(dir_.File("missing"), "deeper")},
      {"a file", dir_.File("plain.txt")},
  };
  for (const auto& c : cases) {
    std::map<std::string, DWORD> entries;
    EXPECT_FALSE(List(JoinPath(c.folder, "*.*"), &entries)) << c.what;
    // Not what a folder with no entries gives: the walk reports these and not that.
    const DWORD error = GetLastError();
    EXPECT_NE(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << c.what;
    EXPECT_NE(error, static_cast<DWORD>(ERROR_NO_MORE_FILES)) << c.what;
  }
}

#ifndef _WIN32
// Our layer knows whole-directory searches only; anything else is refused, not half done.
TEST_F(FindFiles, NativeRefusesPatternsOtherThanAWholeDirectory) {
  WIN32_FIND_DATAA entry;
  for (const std::string& pattern :
       {JoinPath(dir_.path(), "*.txt"), JoinPath(dir_.path(), "plain.txt"),
        JoinPath(dir_.path(), "")}) {
    EXPECT_EQ(FindFirstFileA(pattern.c_str(), &entry), INVALID_HANDLE_VALUE) << pattern;
  }
  EXPECT_EQ(FindFirstFileA(nullptr, &entry), INVALID_HANDLE_VALUE);
  EXPECT_EQ(FindFirstFileA(JoinPath(dir_.path(), "*.*").c_str(), nullptr), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(FindNextFileA(INVALID_HANDLE_VALUE, &entry));
  EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

// As Wine shows them: a link to a folder is a folder and a reparse point, which the walk
// does not enter; a link to a file, or to nothing, is a plain file.
TEST_F(FindFiles, NativeSymbolicLinksAsWineShowsThem) {
  ASSERT_EQ(symlink(dir_.File("sub").c_str(), dir_.File("link-to-sub").c_str()), 0);
  ASSERT_EQ(symlink(dir_.path().c_str(), JoinPath(dir_.File("sub"), "loop").c_str()), 0);
  ASSERT_EQ(symlink(dir_.File("plain.txt").c_str(), dir_.File("link-to-file").c_str()), 0);
  ASSERT_EQ(symlink(dir_.File("gone").c_str(), dir_.File("dangling").c_str()), 0);
  std::map<std::string, DWORD> entries;
  ASSERT_TRUE(List(JoinPath(dir_.path(), "*.*"), &entries));
  std::map<std::string, DWORD> inner;
  ASSERT_TRUE(List(JoinPath(dir_.File("sub"), "*.*"), &inner));
  const DWORD linkedFolder = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  EXPECT_EQ(entries["link-to-sub"], linkedFolder);
  EXPECT_EQ(inner["loop"], linkedFolder);
  EXPECT_EQ(entries["sub"], static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  for (const char* name : {"link-to-file", "dangling"}) {
    ASSERT_EQ(entries.count(name), 1u) << name;
    EXPECT_EQ(entries[name] & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT), 0u)
        << name;
  }
  unlink(JoinPath(dir_.File("sub"), "loop").c_str());
}
#endif

}  // namespace
