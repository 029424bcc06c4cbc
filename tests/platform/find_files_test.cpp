// The run-time library's directory search as the walk uses it: one whole directory at a time.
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
bool List(const std::string& pattern, std::map<std::string, unsigned>* entries) {
  _finddata_t record;
  const intptr_t search = _findfirst(pattern.c_str(), &record);
  if (search == -1) return false;
  do {
    (*entries)[record.name] = record.attrib;
  } while (_findnext(search, &record) == 0);
  // Past the end the search stays at its end.
  EXPECT_NE(_findnext(search, &record), 0);
  EXPECT_EQ(_findclose(search), 0);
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
    std::map<std::string, unsigned> entries;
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
      EXPECT_EQ((it->second & _A_SUBDIR) != 0, e.directory) << wildcard << " " << e.name;
      EXPECT_EQ((it->second & _A_RDONLY) != 0, e.readOnly) << wildcard << " " << e.name;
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
    std::map<std::string, unsigned> entries;
    EXPECT_FALSE(List(JoinPath(c.folder, "*.*"), &entries)) << c.what;
  }
}

#ifndef _WIN32
// Our layer knows whole-directory searches only; anything else is refused, not half done.
TEST_F(FindFiles, NativeRefusesPatternsOtherThanAWholeDirectory) {
  _finddata_t record;
  for (const std::string& pattern :
       {JoinPath(dir_.path(), "*.txt"), JoinPath(dir_.path(), "plain.txt"),
        JoinPath(dir_.path(), "")}) {
    EXPECT_EQ(_findfirst(pattern.c_str(), &record), -1) << pattern;
  }
  EXPECT_EQ(_findfirst(nullptr, &record), -1);
  EXPECT_EQ(_findfirst(JoinPath(dir_.path(), "*.*").c_str(), nullptr), -1);
  EXPECT_EQ(_findnext(-1, &record), -1);
  EXPECT_EQ(_findclose(-1), -1);
}

// A link is never a folder to the search, so that a walk cannot follow one into a loop or
// out of the chosen folder.
TEST_F(FindFiles, NativeSymbolicLinksAreNotDirectories) {
  ASSERT_EQ(symlink(dir_.File("sub").c_str(), dir_.File("link-to-sub").c_str()), 0);
  ASSERT_EQ(symlink(dir_.path().c_str(), JoinPath(dir_.File("sub"), "loop").c_str()), 0);
  ASSERT_EQ(symlink(dir_.File("gone").c_str(), dir_.File("dangling").c_str()), 0);
  std::map<std::string, unsigned> entries;
  ASSERT_TRUE(List(JoinPath(dir_.path(), "*.*"), &entries));
  for (const char* name : {"link-to-sub", "dangling"}) {
    ASSERT_EQ(entries.count(name), 1u) << name;
    EXPECT_EQ(entries[name] & _A_SUBDIR, 0u) << name;
  }
  std::map<std::string, unsigned> inner;
  ASSERT_TRUE(List(JoinPath(dir_.File("sub"), "*.*"), &inner));
  EXPECT_EQ(inner["loop"] & _A_SUBDIR, 0u);
  unlink(JoinPath(dir_.File("sub"), "loop").c_str());
}
#endif

}  // namespace
