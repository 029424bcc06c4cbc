// The walk over real folder trees.
#include "scan/directory_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32_api.h"
#include "tests/scan/tree_files.h"
#include "tests/support/test_files.h"

namespace {

using scantree::Join;

// The walk under test: by paths, or (WALK_PLATFORM 2, the Windows build's second program)
// the NT family's through the folders it holds open. Both must hand on the same.
#ifdef WALK_PLATFORM
constexpr short kWalkPlatform = WALK_PLATFORM;
#else
constexpr short kWalkPlatform = 0;
#endif

// Records what the walk hands on; raises the stop flag after `stopAfter` files when set.
class RecordingVisitor : public CWalkVisitor {
 public:
  void OnFile(CEngineFile& file) override {
    events.push_back(std::string("file:") + file.Path());
    if (stop != nullptr && ++files_ == stopAfter) stop->store(1);
  }
  void OnPathTooLong(const char* path) override { events.push_back(std::string("long:") + path); }
  void OnLinkSkipped(const char* path) override { events.push_back(std::string("link:") + path); }
  void OnSwapped(const char* path) override { events.push_back(std::string("swapped:") + path); }
  void OnFolderUnreadable(const char* path) override {
    events.push_back(std::string("unlisted:") + path);
  }

  std::vector<std::string> events;
  std::atomic<int>* stop = nullptr;
  int stopAfter = 0;

 private:
  int files_ = 0;
};

std::vector<std::string> Walk(const std::string& target, RecordingVisitor& visitor,
                              const std::atomic<int>& stop) {
  std::vector<char> buffer(target.begin(), target.end());
  buffer.push_back('\0');
  WalkDirectory(buffer.data(), stop, visitor, kWalkPlatform);
  return visitor.events;
}

std::vector<std::string> Walk(const std::string& target) {
  RecordingVisitor visitor;
  const std::atomic<int> stop{0};
  return Walk(target, visitor, stop);
}

std::vector<std::string> AsFileEvents(const std::vector<std::string>& paths) {
  std::vector<std::string> events;
  for (const std::string& p : paths) events.push_back("file:" + p);
  return events;
}

// Files and folders mixed at three levels, with an empty folder, so that any listing order
// puts some files after a subfolder.
class WalkTree : public ::testing::Test {
 protected:
  // Seven files in all: three at the top, `w.bin` in `sub2`, `x.exe` and `y` in `sub`, and `q.exe`
  // in `deeper`. `empty` adds a folder that must leave no event.
  void SetUp() override {
    const std::string& r = dir_.path();
    for (const char* name : {"a.txt", "m.exe", "z.dat"}) ASSERT_TRUE(tree_.File(Join(r, name)));
    ASSERT_TRUE(tree_.Dir(Join(r, "sub")));
    ASSERT_TRUE(tree_.Dir(Join(r, "empty")));
    ASSERT_TRUE(tree_.Dir(Join(r, "sub2")));
    ASSERT_TRUE(tree_.File(Join(Join(r, "sub2"), "w.bin")));
    const std::string sub = Join(r, "sub");
    ASSERT_TRUE(tree_.File(Join(sub, "x.exe")));
    ASSERT_TRUE(tree_.Dir(Join(sub, "deeper")));
    ASSERT_TRUE(tree_.File(Join(Join(sub, "deeper"), "q.exe")));
    ASSERT_TRUE(tree_.File(Join(sub, "y")));
    // Taken only after the whole tree stands, since the expected order comes from what is on disk
    // and not from the order of creation. The count below guards against a listing that misses
    // files, which would make the comparisons pass too easily.
    scantree::ExpectedFiles(r, &expected_);
    ASSERT_EQ(expected_.size(), 7u);
  }

  testfs::TempDir dir_;
  scantree::Tree tree_;
  std::vector<std::string> expected_;  // in the order the search lists them
};

TEST_F(WalkTree, PreOrderDepthFirstInListingOrder) {
  EXPECT_EQ(Walk(dir_.path()), AsFileEvents(expected_));
}

TEST_F(WalkTree, OneTrailingSeparatorIsRemovedAndOnlyOne) {
  const std::string sep(1, kPathSeparator);
  // Columns: target as given, what it reads after the walk.
  const struct {
    std::string target, after;
  } cases[] = {
      {dir_.path() + sep, dir_.path()},
      {dir_.path() + sep + sep, dir_.path() + sep},
  };
  for (const auto& c : cases) {
    std::vector<char> buffer(c.target.begin(), c.target.end());
    buffer.push_back('\0');
    RecordingVisitor visitor;
    const std::atomic<int> stop{0};
    WalkDirectory(buffer.data(), stop, visitor, kWalkPlatform);
    EXPECT_EQ(std::string(buffer.data()), c.after) << c.target;
    // Every entry is the shortened target, one separator and the rest.
    std::vector<std::string> expected;
    for (const std::string& p : expected_)
      expected.push_back("file:" + c.after + p.substr(dir_.path().size()));
    EXPECT_EQ(visitor.events, expected) << c.target;
  }
}

TEST_F(WalkTree, StopFlagEndsEveryLevelAtItsNextEntry) {
  // Stopping after n files must give exactly the first n of the full listing, for n from 0 to 7.
  // Since the tree mixes files and folders at three levels, some stops fall inside a subfolder,
  // and a level that went on after its child returned would add an event too many.
  for (int n = 0; n <= static_cast<int>(expected_.size()); ++n) {
    RecordingVisitor visitor;
    // For n = 0 the flag is up before the walk starts, as the visitor can raise it only once a
    // file has been reported.
    std::atomic<int> stop{n == 0 ? 1 : 0};
    visitor.stop = &stop;
    visitor.stopAfter = n;
    const std::vector<std::string> want(expected_.begin(), expected_.begin() + n);
    EXPECT_EQ(Walk(dir_.path(), visitor, stop), AsFileEvents(want)) << "stop after " << n;
  }
}

// An empty folder gives nothing; one that is not there (gone since it was chosen, or since
// its parent was listed) cannot be listed, and says so.
TEST(Walk, EmptyFoldersGiveNothingAndMissingOnesAreNamed) {
  testfs::TempDir dir;
  EXPECT_TRUE(Walk(dir.path()).empty());
  for (const std::string& missing : {dir.File("missing"), Join(dir.File("missing"), "deeper")}) {
    EXPECT_EQ(Walk(missing), std::vector<std::string>{"unlisted:" + missing});
  }
}

TEST(Walk, DotEntriesAreListedButNotFollowed) {
  testfs::TempDir dir;
  scantree::Tree tree;
  ASSERT_TRUE(tree.File(dir.File("only")));
  bool dot = false, dotDot = false;
  // Looks at the raw listing first: if the search left out the dot entries, the check on the walk
  // below would prove nothing.
  for (const scantree::Entry& e : scantree::ListEntries(dir.path())) {
    dot = dot || e.name == ".";
    dotDot = dotDot || e.name == "..";
  }
  EXPECT_TRUE(dot && dotDot) << "the search lists \".\" and \"..\", which the walk must pass over";
  EXPECT_EQ(Walk(dir.path()), AsFileEvents({dir.File("only")}));
}

TEST(Walk, HiddenSystemAndReadOnlyFilesAreExamined) {
  testfs::TempDir dir;
  scantree::Tree tree;
  // Columns: name, attributes.
  const struct {
    const char* name;
    unsigned long attributes;
  } cases[] = {
      {"hidden", FILE_ATTRIBUTE_HIDDEN},
      {"system", FILE_ATTRIBUTE_SYSTEM},
      {"readonly", FILE_ATTRIBUTE_READONLY},
      {"all", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    ASSERT_TRUE(tree.File(dir.File(c.name)));
    ASSERT_TRUE(testfs::SetTestAttributes(dir.File(c.name), c.attributes)) << c.name;
    expected.push_back("file:" + dir.File(c.name));
  }
  std::vector<std::string> events = Walk(dir.path());
  // The listing order is up to the file system, so both sides are sorted before they are compared.
  std::sort(events.begin(), events.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(events, expected);
}

// Entries whose full path reaches 260 characters are handed on through the short form of
// their folder's path where the system has one (Windows), and otherwise not examined but
// handed on whole; a folder of such a path is then not entered.
TEST(Walk, PathsOf260CharactersAndMoreGoThroughTheShortFolderOrToPathTooLong) {
  testfs::TempDir dir;
  scantree::Tree tree;
  const std::string base = tree.DirOfLength(dir.path(), 240);
  if (base.empty()) GTEST_SKIP() << "the system refused a folder path of 240 characters";
  const std::string prefix = base + kPathSeparator;  // 241 characters
  auto name = [&](size_t total) { return std::string(total - prefix.size(), 'n'); };
  const std::string fits = prefix + name(259);
  const std::string reaches = prefix + name(260);
  const std::string beyond = prefix + name(300);
  const std::string longDirName(260 - prefix.size(), 'D');
  const std::string longDir = prefix + longDirName;
  for (const std::string& file : {fits, reaches, beyond}) {
    if (!tree.File(file))
      GTEST_SKIP() << "the system refused a file path of " << file.size() << " characters";
  }
  ASSERT_TRUE(tree.Dir(longDir));
  ASSERT_TRUE(tree.File(Join(longDir, "inside")));

  std::vector<std::string> events = Walk(dir.path());
  std::sort(events.begin(), events.end());
  const std::string shortBase = scantree::ShortPath(base);
  std::vector<std::string> expected = {"file:" + fits};
  if (shortBase.empty()) {
    expected.insert(expected.end(), {"long:" + reaches, "long:" + beyond, "long:" + longDir});
  } else {
    const std::string shortPrefix = shortBase + kPathSeparator;
    for (const std::string& file : {reaches, beyond})
      expected.push_back("file:" + shortPrefix + file.substr(prefix.size()));
    expected.push_back("file:" + Join(shortPrefix + longDirName, "inside"));
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(events, expected);
}

// A folder whose own path leaves no room for the search pattern: its entries would fit.
TEST(Walk, FolderOf256CharactersIsEntered) {
  testfs::TempDir dir;
  scantree::Tree tree;
  const std::string folder = tree.DirOfLength(dir.path(), 256);
  if (folder.empty()) GTEST_SKIP() << "the system refused a folder path of 256 characters";
  ASSERT_TRUE(tree.File(Join(folder, "f")));  // 258 characters
  // The single event also shows that the folder, at 256 characters, was not itself reported as too
  // long.
  EXPECT_EQ(Walk(dir.path()), AsFileEvents({Join(folder, "f")}));
}

// A folder whose path leaves no room for the search pattern "\*.*" (257 to 259 characters)
// is listed through its short form, where the system has one. Its file is handed on or named,
// never passed over without a word. The walk through folders it holds open needs no pattern:
// it hands the file on by its path as long as that fits, and by the short form otherwise.
TEST(Walk, FoldersOf257To259CharactersAreListedThroughTheirShortForm) {
  for (const size_t length : {257u, 258u, 259u}) {
    testfs::TempDir dir;
    scantree::Tree tree;
    const std::string folder = tree.DirOfLength(dir.path(), length);
    if (folder.empty()) GTEST_SKIP() << "the system refused a folder path of " << length;
    const std::string file = Join(folder, "f");
    ASSERT_TRUE(tree.File(file)) << length;
    const std::string shortFolder = scantree::ShortPath(folder);
    std::string expected;
    if (kWalkPlatform == 2 && file.size() < kWalkPathSize) {
      expected = "file:" + file;
    } else if (!shortFolder.empty()) {
      expected = "file:" + Join(shortFolder, "f");
    } else {
#ifdef _WIN32
      expected = "unlisted:" + folder;
#else
      // The native search takes a pattern of any length.
      expected = (file.size() < kWalkPathSize ? "file:" : "long:") + file;
#endif
    }
    EXPECT_EQ(Walk(dir.path()), std::vector<std::string>{expected}) << length;
  }
}

// The test run's fixture makes a folder that holds a file and a folder nobody but root may
// list: the walk goes on past it and names it.
TEST(Walk, AFolderThatCannotBeListedIsNamedAndTheWalkGoesOn) {
  const std::string closed = Join(QC_LINK_TREE, "closed");
  const std::string shut = Join(closed, "shut");
  if (GetFileAttributesA(Join(closed, "open.exe").c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "no folder " << closed << ": the test run's fixture makes it";
  if (!scantree::ListEntries(shut).empty()) GTEST_SKIP() << "this user may list any folder";
  std::vector<std::string> events = Walk(closed);
  std::sort(events.begin(), events.end());
  EXPECT_EQ(events,
            (std::vector<std::string>{"file:" + Join(closed, "open.exe"), "unlisted:" + shut}));
}

// The test run's fixture makes a tree whose links lead back into it (to a parent, to the
// tree itself) and out of it. Entered, the first two alone made some 2^27 visits.
class WalkLinkTree : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GetFileAttributesA(Join(tree_, "a.exe").c_str()) == INVALID_FILE_ATTRIBUTES)
      GTEST_SKIP() << "no link tree at " << tree_ << ": the test run's fixture makes it";
  }

  const std::string tree_ = Join(QC_LINK_TREE, "tree");
};

TEST_F(WalkLinkTree, LinksAreNotEnteredSoEachFileIsMetOnceAndNothingOutside) {
  std::vector<std::string> events = Walk(tree_);
  std::sort(events.begin(), events.end());
  const std::string sub = Join(tree_, "sub");
  std::vector<std::string> expected = {
      "file:" + Join(tree_, "a.exe"), "file:" + Join(sub, "b.exe"),  "file:" + Join(sub, "c.txt"),
      "link:" + Join(tree_, "out"),   "link:" + Join(tree_, "self"), "link:" + Join(sub, "loop"),
  };
  // The tree mounted again inside itself, where the fixture could mount it: entered once.
  const std::string again = Join(sub, "again");
  if (GetFileAttributesA(Join(again, "a.exe").c_str()) != INVALID_FILE_ATTRIBUTES)
    expected.push_back("link:" + again);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(events, expected);
}

// The folder chosen may itself be a link: it is walked, and only it.
TEST_F(WalkLinkTree, ATargetThatIsALinkIsWalked) {
  EXPECT_EQ(Walk(Join(tree_, "out")), AsFileEvents({Join(Join(tree_, "out"), "o.exe")}));
}

}  // namespace
