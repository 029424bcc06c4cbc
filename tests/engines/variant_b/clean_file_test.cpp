// Repair and the file driver: the key's two sources, the byte-exact result, the zero fill's
// limits, attributes, locks and the verdicts.
#include <cstring>

#include "platform/win32_api.h"
#include "tests/engines/variant_b/variant_b_fixture.h"
#include "tests/support/byte_vector.h"
#include "tests/support/file_holder.h"

using namespace variant_b_test;
using testpe::PeImage;
using testpe::VariantBInfection;
using testpe::VariantBMarker;

namespace {

// Whether an open for writing of a read-only file fails here. It does natively (our layer
// enforces it even for root) and on Windows; under Wine run as root the Unix permission
// that carries the attribute does not stop root, so the first open for writing works.
bool ReadOnlyBlocksWriting(const testfs::TempDir& dir) {
  const std::string probe = dir.File("probe");
  EXPECT_TRUE(testfs::WriteAll(probe, {1}));
  EXPECT_TRUE(SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_READONLY));
  HANDLE h = CreateFileA(probe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
  return h == INVALID_HANDLE_VALUE;
}

void ExpectRepaired(const Sample& s, const std::string& what) {
  std::vector<uint8_t> after;
  EXPECT_EQ(CleanBytes(s.image.bytes(), &after), "VERDICT_CLEANED") << what;
  const std::vector<uint8_t> expected = testpe::ExpectedRepairB(s.image.bytes(), s.planted);
  EXPECT_EQ(testfs::FirstDifference(after, expected), -1) << what;
  EXPECT_EQ(after.size(), s.image.size()) << what;
}

}  // namespace

TEST(CleanFileB, RepairsByteForByte) {
  // Columns: case, infection.
  struct Case {
    const char* name;
    VariantBInfection inf;
  } cases[4];
  cases[0].name = "without the header marker: key from 26226 and the window's last word";
  cases[1].name = "marker in NumberOfSymbols: key from 6435";
  cases[1].inf.marker = VariantBMarker::kNumberOfSymbols;
  cases[2].name = "marker in NumberOfLinenumbers, form 2";
  cases[2].inf.marker = VariantBMarker::kNumberOfLinenumbers;
  cases[2].inf.form = 2;
  cases[2].inf.rotation = 29;
  cases[3].name = "no marker, instruction over the window's last word";
  cases[3].inf.instructionPos = 507;
  for (const Case& c : cases) {
    const Sample s = MakeSample(c.inf);
    ExpectRepaired(s, c.name);
    // Without the marker the last restored word is the one already in the file.
    if (c.inf.marker == VariantBMarker::kNone) {
      EXPECT_EQ(std::memcmp(s.planted.restored.data() + 508,
                            s.image.bytes().data() + s.planted.entryOffset + 508, 4),
                0);
    }
  }
}

TEST(CleanFileB, KeySourceFollowsTheMarker) {
  // A marked file whose saved code's last word would give a different key, and an unmarked
  // one whose 6435 holds a different value: each decoded by its own source only.
  VariantBInfection marked;
  marked.marker = VariantBMarker::kPointerToLinenumbers;
  const Sample m = MakeSample(marked);
  EngineOnFile f(m.image.bytes());
  ASSERT_EQ(f.Detect(), "found");
  ASSERT_EQ(f.engine->Repair(), 0u);
  EXPECT_EQ(f.engine->m_key, marked.entryKey);
  EXPECT_EQ(std::memcmp(f.engine->m_entryWindow, m.planted.restored.data(), 512), 0);

  const Sample u = MakeSample();
  EngineOnFile g(u.image.bytes());
  ASSERT_EQ(g.Detect(), "found");
  ASSERT_NE(testpe::PeImage(u.planted.plaintext).Le32(6435), VariantBInfection().entryKey);
  ASSERT_EQ(g.engine->Repair(), 0u);
  EXPECT_EQ(g.engine->m_key, VariantBInfection().entryKey);
}

TEST(CleanFileB, RestoreRunsPastTheEntrySectionsRawData) {
  // The entry point 100 bytes before .text's raw end: the 512 bytes cover .data's start.
  testpe::ImageLayout layout = testpe::TwoSectionLayout(kTextRaw, kDataRaw);
  layout.entryPointRva = 0x1000 + kTextRaw - 100;
  const Sample s = MakeSample(VariantBInfection(), layout);
  ExpectRepaired(s, "entry near the end of its section");
}

TEST(CleanFileB, ZeroFillKeepsTheBytesBeforeAnUnalignedSection) {
  VariantBInfection inf;
  inf.rawShift = 0x80;
  inf.markerPos = 0x100;
  const Sample s = MakeSample(inf);
  std::vector<uint8_t> after;
  ASSERT_EQ(CleanBytes(s.image.bytes(), &after), "VERDICT_CLEANED");
  EXPECT_EQ(testfs::FirstDifference(after, testpe::ExpectedRepairB(s.image.bytes(), s.planted)),
            -1);
  for (uint32_t i = s.planted.bodyAreaOffset; i < s.planted.sectionRawOffset; ++i) {
    ASSERT_EQ(after[i], 0xCC) << "byte before the last section changed at " << i;
  }
  EXPECT_EQ(after[s.planted.sectionRawOffset], 0);
}

TEST(CleanFileB, ZeroFillNeverGrowsTheFile) {
  // The section claims 0x100 bytes more than the file holds behind the body.
  VariantBInfection inf;
  inf.tailBytes = 0x100;
  inf.cellRva = 0x2000;  // in .data, so that the cut leaves the chain whole
  Sample s = MakeSample(inf);
  const uint32_t bodyEnd = s.planted.markerOffset + 5 + testpe::kVariantBBodyLength;
  s.image.bytes().resize(bodyEnd + 7);
  std::vector<uint8_t> after;
  ASSERT_EQ(CleanBytes(s.image.bytes(), &after), "VERDICT_CLEANED");
  EXPECT_EQ(after.size(), s.image.size());
  EXPECT_EQ(testfs::FirstDifference(after, testpe::ExpectedRepairB(s.image.bytes(), s.planted)),
            -1);
}

TEST(CleanFileB, FileCutBetweenDetectAndRepair) {
  const Sample s = MakeSample();
  const uint32_t bodyEnd = s.planted.markerOffset + 5 + testpe::kVariantBBodyLength;
  {
    // Cut inside the body area: the entry code goes back, the fill stops at the new end.
    EngineOnFile f(s.image.bytes());
    ASSERT_EQ(f.Detect(), "found");
    std::vector<uint8_t> cut = testpe::Slice(s.image.bytes(), 0, bodyEnd - 1000);
    ASSERT_TRUE(testfs::WriteAll(f.path, cut));
    EXPECT_EQ(f.engine->Repair(), 0u);
    std::vector<uint8_t> after;
    ASSERT_TRUE(testfs::ReadAll(f.path, &after));
    EXPECT_EQ(after.size(), cut.size());
    std::vector<uint8_t> expected = testpe::ExpectedRepairB(s.image.bytes(), s.planted);
    expected.resize(cut.size());
    EXPECT_EQ(testfs::FirstDifference(after, expected), -1);
  }
  {
    // Cut inside the entry window: nothing is written.
    EngineOnFile f(s.image.bytes());
    ASSERT_EQ(f.Detect(), "found");
    std::vector<uint8_t> cut = testpe::Slice(s.image.bytes(), 0, s.planted.entryOffset + 511);
    ASSERT_TRUE(testfs::WriteAll(f.path, cut));
    EXPECT_STREQ(VariantBResultName(f.engine->Repair()), "ERR_READ_FAILED");
    std::vector<uint8_t> after;
    ASSERT_TRUE(testfs::ReadAll(f.path, &after));
    EXPECT_EQ(testfs::FirstDifference(after, cut), -1);
  }
}

TEST(CleanFileB, RepairedFileIsNotInfectedAgain) {
  const Sample s = MakeSample();
  std::vector<uint8_t> after;
  ASSERT_EQ(CleanBytes(s.image.bytes(), &after), "VERDICT_CLEANED");
  std::vector<uint8_t> again;
  EXPECT_EQ(CleanBytes(after, &again), "VERDICT_NOT_INFECTED");
  EXPECT_EQ(testfs::FirstDifference(again, after), -1);
}

TEST(CleanFileB, VerdictsOfFilesThatAreNotInfected) {
  std::vector<uint8_t> after;
  const std::vector<uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'P', 'E'};
  EXPECT_EQ(CleanBytes(text, &after), "VERDICT_NOT_INFECTED");
  const std::vector<uint8_t> empty;
  EXPECT_EQ(CleanBytes(empty, &after), "VERDICT_NOT_INFECTED");
  const Sample s = MakeSample();
  const std::vector<uint8_t> headersOnly(s.image.bytes().begin(), s.image.bytes().begin() + 0x200);
  EXPECT_EQ(CleanBytes(headersOnly, &after), "VERDICT_NOT_INFECTED") << "too short: read failure";
  EXPECT_EQ(testfs::FirstDifference(after, headersOnly), -1);

  testfs::TempDir dir;
  EXPECT_STREQ(VerdictName(CleanFileB(dir.File("missing.exe").c_str())), "VERDICT_UNREADABLE");
  EXPECT_STREQ(VerdictName(CleanFileB(std::string(300, 'a').c_str())), "VERDICT_UNREADABLE");
  EXPECT_STREQ(VerdictName(CleanFileB(nullptr)), "VERDICT_UNREADABLE");
  EXPECT_STREQ(VerdictName(CleanFileBWith(nullptr)), "VERDICT_UNREADABLE")
      << "an engine that could not be made checked nothing";
}

TEST(CleanFileB, ReadOnlyFileIsRepairedAndLosesTheAttribute) {
  const Sample s = MakeSample();
  testfs::TempDir dir;
  const std::string path = dir.File("ro.exe");
  ASSERT_TRUE(testfs::WriteAll(path, s.image.bytes()));
#ifdef _WIN32
  const DWORD before = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
  const DWORD left = FILE_ATTRIBUTE_ARCHIVE;
#else
  const DWORD before = FILE_ATTRIBUTE_READONLY;  // hidden has no native counterpart
  const DWORD left = FILE_ATTRIBUTE_NORMAL;
#endif
  ASSERT_TRUE(testfs::SetTestAttributes(path, before));
  ASSERT_EQ(GetFileAttributesA(path.c_str()), before);
  const bool blocks = ReadOnlyBlocksWriting(dir);
  EXPECT_STREQ(VerdictName(CleanFileB(path.c_str())), "VERDICT_CLEANED");
  // Where the attribute does not block the first open, nothing is cleared.
  EXPECT_EQ(GetFileAttributesA(path.c_str()), blocks ? left : before);
  std::vector<uint8_t> after;
  ASSERT_TRUE(testfs::ReadAll(path, &after));
  EXPECT_EQ(testfs::FirstDifference(after, testpe::ExpectedRepairB(s.image.bytes(), s.planted)),
            -1);
}

#ifdef _WIN32
TEST(CleanFileB, WritableFileKeepsItsAttributes) {
  const Sample s = MakeSample();
  testfs::TempDir dir;
  const std::string path = dir.File("hidden.exe");
  ASSERT_TRUE(testfs::WriteAll(path, s.image.bytes()));
  const DWORD attributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
  ASSERT_TRUE(testfs::SetTestAttributes(path, attributes));
  EXPECT_STREQ(VerdictName(CleanFileB(path.c_str())), "VERDICT_CLEANED");
  EXPECT_EQ(GetFileAttributesA(path.c_str()), attributes) << "the first open for writing worked";
}
#endif

// Held open by another process as a running program's image is: readable by others, not writable.
// Detection reads it; both exclusive opens of the repair fail. Natively the hold goes through our
// own CreateFileA, whose share model is what the engine's opens meet.
TEST(CleanFileB, FileHeldOpenIsLocked) {
  const Sample s = MakeSample();
  testfs::TempDir dir;
  const std::string path = dir.File("held.exe");
  ASSERT_TRUE(testfs::WriteAll(path, s.image.bytes()));
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  {
    testfs::FileHolder holder(path, /*shareRead=*/true);  // another process
    ASSERT_TRUE(holder.holding());
    EXPECT_STREQ(VerdictName(CleanFileB(path.c_str())), "VERDICT_LOCKED");
    const DWORD attributes = GetFileAttributesA(path.c_str());
    EXPECT_EQ(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u)
        << "cleared before the second attempt and not put back";
  }
  std::vector<uint8_t> after;
  ASSERT_TRUE(testfs::ReadAll(path, &after));
  EXPECT_EQ(testfs::FirstDifference(after, s.image.bytes()), -1) << "a locked file is not changed";
  // Once the holder is gone the same file is repaired.
  EXPECT_STREQ(VerdictName(CleanFileB(path.c_str())), "VERDICT_CLEANED");
}
