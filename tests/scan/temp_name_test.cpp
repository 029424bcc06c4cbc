// The name of the repaired copy beside a locked file.
#include "scan/temp_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// A path of `length` characters ending in `last`.
std::string PathOf(size_t length, char last) {
  std::string path(length, 'p');
  if (length > 0) path[length - 1] = last;
  return path;
}

TEST(TempName, AppendsTmpUpTo255CharactersAndReplacesTheLastOneBeyond) {
  // Columns: path length, the expected name (empty: refused).
  const struct {
    size_t length;
    std::string expected;
  } cases[] = {
      {1, "x.tmp"},
      {255, PathOf(255, 'x') + ".tmp"},
      {256, PathOf(256, '_')},
      {259, PathOf(259, '_')},
      {0, ""},
      {260, ""},
      {300, ""},
  };
  for (const auto& c : cases) {
    const std::string path = PathOf(c.length, 'x');
    char name[kTempNameSize];
    std::memset(name, '#', sizeof name);
    EXPECT_EQ(TempNameFor(path.c_str(), name), !c.expected.empty()) << "length " << c.length;
    EXPECT_EQ(std::string(name), c.expected) << "length " << c.length;
  }
}

std::set<std::string> g_taken;
int g_existsCalls = 0;
bool Taken(const char* name) {
  ++g_existsCalls;
  return g_taken.count(name) != 0;
}

TEST(CopyName, NeverThePathItself) {
  const std::string longUnderscore = PathOf(256, '_');
  const std::string stem = longUnderscore.substr(0, 255);
  std::string allTaken[11];
  for (int i = 0; i < 11; ++i) allTaken[i] = stem + "~0123456789"[i];
  // Columns: path, names already taken, the expected name (empty: none found).
  const struct {
    const char* what;
    std::string path;
    std::set<std::string> taken;
    std::string expected;
  } cases[] = {
      {"short path: .tmp", PathOf(20, '_'), {}, PathOf(20, '_') + ".tmp"},
      {"255 ending _: .tmp", PathOf(255, '_'), {}, PathOf(255, '_') + ".tmp"},
      {"256 ending x: _", PathOf(256, 'x'), {}, longUnderscore},
      {"256 ending _: ~", longUnderscore, {}, stem + "~"},
      {"259 ending _: ~", PathOf(259, '_'), {}, PathOf(259, '~')},
      {"~ taken: 0", longUnderscore, {stem + "~"}, stem + "0"},
      {"~ to 8 taken: 9", longUnderscore, {allTaken, allTaken + 10}, stem + "9"},
      {"every name taken", longUnderscore, {allTaken, allTaken + 11}, ""},
      {"empty path", "", {}, ""},
  };
  for (const auto& c : cases) {
    g_taken = c.taken;
    char name[kTempNameSize];
    EXPECT_EQ(CopyNameFor(c.path.c_str(), name, Taken), !c.expected.empty()) << c.what;
    EXPECT_EQ(std::string(name), c.expected) << c.what;
    if (!c.path.empty()) {
      EXPECT_NE(std::string(name), c.path) << c.what;
    }
  }
}

TEST(CopyName, AsksAboutTakenNamesOnlyWhenTheRuleGivesThePath) {
  g_taken.clear();
  g_existsCalls = 0;
  char name[kTempNameSize];
  ASSERT_TRUE(CopyNameFor(PathOf(256, 'x').c_str(), name, Taken));
  ASSERT_TRUE(CopyNameFor(PathOf(30, '_').c_str(), name, Taken));
  // A stale copy under the rule's name is the tool's own and is replaced, not avoided.
  EXPECT_EQ(g_existsCalls, 0);
}

}  // namespace
