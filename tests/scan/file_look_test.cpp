// A file that one look settles as clean (no program, or a program in which neither detection
// finds its variant) gets exactly the verdicts that both engines, each opening it, would give;
// every other file still reaches both engines. So the dialog's rows are the same with the look
// as without it.
#include "scan/file_look.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/win32_api.h"
#include "scan/file_check.h"
#include "tests/support/file_holder.h"
#include "tests/support/sample_files.h"
#include "tests/support/test_files.h"

namespace {

using testpe::SampleKind;

std::vector<uint8_t> Text(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>('a' + i % 26);
  return bytes;
}

std::vector<uint8_t> StartingWith(const char* magic, std::vector<uint8_t> bytes) {
  bytes[0] = static_cast<uint8_t>(magic[0]);
  bytes[1] = static_cast<uint8_t>(magic[1]);
  return bytes;
}

std::vector<uint8_t> Sample(SampleKind kind) { return testpe::MakeSampleFile(kind).bytes; }

// How the file is held while it is checked.
enum class Hold {
  kNone,
  kRunning,    // by another process, reading and sharing only reading, as a running program
  kNoSharing,  // by another process that shares nothing: no engine can open it
  kWriter,     // by this one, open for writing and sharing both: only variant A's stream opens
};

const char* HoldName(Hold hold) {
  switch (hold) {
    case Hold::kNone:
      return "not held";
    case Hold::kRunning:
      return "held as a running program";
    case Hold::kNoSharing:
      return "held sharing nothing";
    case Hold::kWriter:
      return "held by a writer";
  }
  return "?";
}

// Holds one file as asked while it lives.
class Holder {
 public:
  Holder(const std::string& path, Hold hold) {
    if (hold == Hold::kRunning || hold == Hold::kNoSharing) {
      other_ = std::make_unique<testfs::FileHolder>(path, hold == Hold::kRunning);
      holding_ = other_->holding();
    } else if (hold == Hold::kWriter) {
      writer_ = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
      holding_ = writer_ != INVALID_HANDLE_VALUE;
    }
  }
  ~Holder() {
    if (writer_ != INVALID_HANDLE_VALUE) CloseHandle(writer_);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  bool holding() const { return holding_; }

 private:
  bool holding_ = true;
  std::unique_ptr<testfs::FileHolder> other_;
  HANDLE writer_ = INVALID_HANDLE_VALUE;
};

// Windows keeps an open that shares only reading away from a file that another handle writes;
// the native layer's advisory locks let it in. Either way both checks must agree.
#ifdef _WIN32
constexpr bool kWriterKeepsReadersOut = true;
#else
constexpr bool kWriterKeepsReadersOut = false;
#endif

std::string Describe(const FileCheck& c) {
  return std::string(VerdictName(c.verdictA)) + (c.examinedB ? " then " : " alone ") +
         VerdictName(c.verdictB);
}

TEST(FileLook, OneLookGivesWhatBothEnginesGive) {
  // Columns: what the file holds, how it is held, whether one look settles it.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    Hold hold;
    bool settled;
  } cases[] = {
      {"empty", {}, Hold::kNone, true},
      {"63 bytes from \"MZ\"", StartingWith("MZ", Text(63)), Hold::kNone, true},
      {"text", Text(3000), Hold::kNone, true},
      {"no image", Sample(SampleKind::kNotAnImage), Hold::kNone, true},
      {"\"MZ\" and text", StartingWith("MZ", Text(3000)), Hold::kNone, true},
      {"a clean image", Sample(SampleKind::kCleanImage), Hold::kNone, true},
      {"variant A", Sample(SampleKind::kVariantA), Hold::kNone, false},
      {"variant A from \"ZM\"", StartingWith("ZM", Sample(SampleKind::kVariantA)), Hold::kNone,
       false},
      {"variant B", Sample(SampleKind::kVariantB), Hold::kNone, false},
      {"both variants", Sample(SampleKind::kBothVariants), Hold::kNone, false},
      {"empty", {}, Hold::kRunning, true},
      {"text", Text(3000), Hold::kRunning, true},
      {"a clean image", Sample(SampleKind::kCleanImage), Hold::kRunning, true},
      {"variant A", Sample(SampleKind::kVariantA), Hold::kRunning, false},
      {"variant B", Sample(SampleKind::kVariantB), Hold::kRunning, false},
      {"empty", {}, Hold::kNoSharing, false},
      {"text", Text(3000), Hold::kNoSharing, false},
      {"text", Text(3000), Hold::kWriter, !kWriterKeepsReadersOut},
      {"a clean image", Sample(SampleKind::kCleanImage), Hold::kWriter, !kWriterKeepsReadersOut},
      {"variant B", Sample(SampleKind::kVariantB), Hold::kWriter, false},
  };
  const ScanEngines engines = RealEngines();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", " + HoldName(c.hold));
    testfs::TempDir dir;
    // Two copies: the engines alone check one, the check with its look first the other.
    const std::string alone = dir.File("alone.exe"), settling = dir.File("settling.exe");
    ASSERT_TRUE(testfs::WriteAll(alone, c.bytes) && testfs::WriteAll(settling, c.bytes));
    FileCheck byEngines, byCheck;
    {
      Holder holdAlone(alone, c.hold), holdSettling(settling, c.hold);
      ASSERT_TRUE(holdAlone.holding() && holdSettling.holding());
      EXPECT_EQ(c.settled, IsSurelyClean(settling.c_str()));
      CPathEngineFile aloneFile(alone.c_str());
      byEngines = CheckInOrder([&](VirusVariant v) { return engines.Clean(v, aloneFile); });
      byCheck = CheckFile(settling.c_str(), engines);
    }
    EXPECT_EQ(Describe(byEngines), Describe(byCheck));
    std::vector<uint8_t> afterAlone, afterSettling;
    ASSERT_TRUE(testfs::ReadAll(alone, &afterAlone) && testfs::ReadAll(settling, &afterSettling));
    EXPECT_EQ(-1, testfs::FirstDifference(afterAlone, afterSettling)) << "the same repair";
  }
}

TEST(FileLook, AMissingFileOrAPathTooLongForTheEnginesIsLeftToThem) {
  testfs::TempDir dir;
  EXPECT_FALSE(IsSurelyClean(dir.File("missing.txt").c_str()));
  EXPECT_FALSE(IsSurelyClean(nullptr));
  // Variant B refuses a path longer than it can hold ("unable to read file"), even where the
  // platform opens it (the native build; Windows' narrow calls stop at 259 characters).
  std::string folder = dir.path();
  for (int i = 0; i < 3; ++i) {
    folder = testfs::JoinPath(folder, std::string(100, static_cast<char>('k' + i)));
    testfs::MakeDirectory(folder);
  }
  const std::string text = testfs::JoinPath(folder, "notes.txt");
  if (!testfs::WriteAll(text, Text(100))) GTEST_SKIP() << "no path this long here";
  EXPECT_FALSE(IsSurelyClean(text.c_str()));
  const FileCheck check = CheckFile(text.c_str(), RealEngines());
  EXPECT_EQ("VERDICT_NOT_INFECTED then VERDICT_UNREADABLE", Describe(check));
}

}  // namespace

namespace {

TEST(FileLook, TellsSizeAndEveryVariantAsked) {
  // Columns: the file, every variant asked, then what the look says: program, A, B examined, B.
  const struct {
    SampleKind kind;
    bool everyVariant;
    bool program, foundA, examinedB, foundB;
  } cases[] = {
      {SampleKind::kNotAnImage, true, false, false, false, false},
      {SampleKind::kCleanImage, false, true, false, true, false},
      {SampleKind::kVariantA, false, true, true, false, false},
      {SampleKind::kVariantB, false, true, false, true, true},
      {SampleKind::kBothVariants, false, true, true, false, false},
      {SampleKind::kBothVariants, true, true, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(testpe::SampleKindName(c.kind)) +
                 (c.everyVariant ? ", every variant" : ""));
    testfs::TempDir dir;
    const std::string path = dir.File("look.exe");
    testpe::SampleFile sample;
    ASSERT_TRUE(testpe::WriteSampleFile(path, c.kind, &sample));
    FileLook look;
    ASSERT_TRUE(LookAtFile(path.c_str(), c.everyVariant, &look));
    EXPECT_TRUE(look.opened);
    EXPECT_EQ(sample.bytes.size(), look.size);
    EXPECT_EQ(c.program, look.program);
    EXPECT_EQ(c.foundA, look.foundA);
    EXPECT_EQ(c.examinedB, look.examinedB);
    EXPECT_EQ(c.foundB, look.foundB);
    std::vector<uint8_t> after;
    ASSERT_TRUE(testfs::ReadAll(path, &after));
    EXPECT_EQ(-1, testfs::FirstDifference(sample.bytes, after)) << "a look changes nothing";
  }
}

}  // namespace
