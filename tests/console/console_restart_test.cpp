// quelder-scan.exe under a batch file, on trees of inert samples, through a real restart of a
// Wine prefix of its own on each Windows family (tests/app/deferred_restart/run_restart.sh
// runs it three times). Prepare clears what earlier runs left; BeforeRestart plants the
// trees, holds the files in use, runs console_cases.bat under cmd (every exit status, the
// lines, the JSON) and checks the files, the copies and the records; after the restart,
// AfterRestart checks that every file in use came back repaired. REPORTED_PLATFORM is the
// family the prefix reports (PLATFORM_*); the 95/98/Me family is reported to the scanner too.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "scan/platform_family.h"
#include "scan/temp_name.h"
#include "tests/app/deferred_restart/pending_records.h"
#include "tests/support/file_holder.h"
#include "tests/support/run_program.h"
#include "tests/support/sample_files.h"
#include "tests/support/test_files.h"

namespace {

using testpe::SampleKind;

// Kept between the runs of this program: not a temporary folder.
constexpr char kRoot[] = "C:\\qcconsole";
// "café.exe" in the ANSI code page of the prefix (1252): a path that a console shows in
// other bytes, and that JSON must carry as UTF-8.
constexpr char kAccentedName[] = "caf\xE9.exe";
constexpr char kAccentedUtf8[] = "caf\xC3\xA9.exe";

enum class Hold { kNone, kInUse, kNoSharing };

// folder below kRoot, file name, sample, how it is held during the batch, whether the scan
// leaves it repaired before the restart, and after it.
struct PlantedFile {
  const char* folder;
  const char* name;
  SampleKind kind;
  Hold hold;
  bool repairedBefore;
  bool repairedAfter;
};

const PlantedFile kFiles[] = {
    {"clean", "clean program.exe", SampleKind::kCleanImage, Hold::kNone, false, false},
    {"clean", "notes.txt", SampleKind::kNotAnImage, Hold::kNone, false, false},
    {"found", "variant A.exe", SampleKind::kVariantA, Hold::kNone, true, true},
    {"found", "variant B.exe", SampleKind::kVariantB, Hold::kNone, true, true},
    {"found", "both variants.exe", SampleKind::kBothVariants, Hold::kNone, true, true},
    {"found", kAccentedName, SampleKind::kVariantB, Hold::kNone, true, true},
    {"unreadable", "held.exe", SampleKind::kVariantA, Hold::kNoSharing, false, false},
    {"locked", "in use A.exe", SampleKind::kVariantA, Hold::kInUse, false, true},
    {"locked", "plain B.exe", SampleKind::kVariantB, Hold::kNone, true, true},
    {"mixed", "in use B.exe", SampleKind::kVariantB, Hold::kInUse, false, true},
    {"mixed", "held.exe", SampleKind::kCleanImage, Hold::kNoSharing, false, false},
    // Held as Windows holds its paging file and its registry hives.
    {"inuse", "pagefile.sys", SampleKind::kNotAnImage, Hold::kNoSharing, false, false},
    {"inuse", "NTUSER.DAT", SampleKind::kNotAnImage, Hold::kNoSharing, false, false},
    {"inuse", "clean.exe", SampleKind::kCleanImage, Hold::kNone, false, false},
    {"excl", "a.exe", SampleKind::kVariantA, Hold::kNone, false, false},
    {"excl\\sub", "b.exe", SampleKind::kVariantB, Hold::kNone, false, false},
    {"report", "variant A.exe", SampleKind::kVariantA, Hold::kNone, true, true},
    {"twice", "variant A.exe", SampleKind::kVariantA, Hold::kNone, true, true},
};

std::string PathOf(const PlantedFile& f) {
  return std::string(kRoot) + "\\" + f.folder + "\\" + f.name;
}

std::string CopyOf(const std::string& path) {
  char name[kTempNameSize];
  return TempNameFor(path.c_str(), name) ? std::string(name) : std::string();
}

std::string Read(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!testfs::ReadAll(path, &bytes)) return std::string();
  return std::string(bytes.begin(), bytes.end());
}

// The program's own folder: the scanner, the checker and the batch file are built beside it.
std::string BuildFolder() {
  char self[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
  std::string folder(self, length);
  return folder.substr(0, folder.find_last_of('\\'));
}

TEST(Prepare, NothingLeftFromEarlierRuns) {
  ASSERT_EQ(REPORTED_PLATFORM, RunningPlatformFamily());
  restarttest::RemoveTree(kRoot);
  restarttest::ClearPendingRecords();
  // The scanner is a program of its own: the prefix reports the family to it as well.
  if (REPORTED_PLATFORM == PLATFORM_WIN9X) {
    HKEY app = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\AppDefaults\\quelder-scan.exe", 0,
                              nullptr, 0, KEY_SET_VALUE, nullptr, &app, nullptr));
    const char version[] = "win98";
    RegSetValueExA(app, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                   sizeof version);
    RegCloseKey(app);
  }
  EXPECT_TRUE(restarttest::PendingMoves().empty());
  EXPECT_TRUE(restarttest::WininitRenames().empty());
  EXPECT_TRUE(CreateDirectoryA(kRoot, nullptr));
}

TEST(BeforeRestart, BatchFileSeesEveryExitStatusAndLine) {
  std::vector<testpe::SampleFile> samples(sizeof kFiles / sizeof kFiles[0]);
  std::vector<std::unique_ptr<testfs::FileHolder>> holders;
  for (size_t i = 0; i < samples.size(); ++i) {
    const std::string folder = std::string(kRoot) + "\\" + kFiles[i].folder;
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(testpe::WriteSampleFile(PathOf(kFiles[i]), kFiles[i].kind, &samples[i]))
        << PathOf(kFiles[i]);
    if (kFiles[i].hold == Hold::kNone) continue;
    // In use: read and shared for reading, as a running program holds its image.
    holders.push_back(
        std::make_unique<testfs::FileHolder>(PathOf(kFiles[i]), kFiles[i].hold == Hold::kInUse));
    ASSERT_TRUE(holders.back()->holding()) << PathOf(kFiles[i]);
  }

  char system[MAX_PATH];
  ASSERT_NE(0u, GetSystemDirectoryA(system, sizeof system));
  const std::string build = BuildFolder();
  std::string output;
  unsigned long status = 99;
  ASSERT_TRUE(testfs::RunAndCapture(std::string(system) + "\\cmd.exe", &output, &status, 240000,
                                    "/c \"\"" + build + "\\console_cases.bat\" \"" + build +
                                        "\\quelder-scan.exe\" \"" + build +
                                        "\\check_json_lines.exe\" \"" + kRoot + "\"\""));
  EXPECT_EQ(0u, status) << output;
  std::printf("%s", output.c_str());

  // A redirected file holds the ANSI bytes of a path; JSON holds its UTF-8.
  const std::string out = std::string(kRoot) + "\\out\\";
  const std::string accented = std::string(kRoot) + "\\found\\" + kAccentedName;
  EXPECT_NE(std::string::npos,
            Read(out + "found-report.txt").find(accented + ": Win32.Quelder.B@mm found"));
  const std::string json = Read(out + "found-json.txt");
  EXPECT_NE(std::string::npos, json.find(kAccentedUtf8)) << json;
  EXPECT_EQ(std::string::npos, json.find(kAccentedName)) << "no ANSI byte in the JSON";

  holders.clear();  // a file that shares nothing cannot be read here either

  // Each run's backup of the file, infected as it was found, under a name of its own.
  const testpe::SampleFile twice = testpe::MakeSampleFile(SampleKind::kVariantA);
  for (const char* name : {"variant A.exe", "variant A.exe.1"}) {
    std::vector<uint8_t> kept;
    ASSERT_TRUE(testfs::ReadAll(std::string(kRoot) + "\\twice\\bk\\made\\" + name, &kept)) << name;
    EXPECT_EQ(-1, testfs::FirstDifference(twice.bytes, kept)) << name;
  }
  EXPECT_FALSE(testfs::Exists(std::string(kRoot) + "\\twice\\bk\\made\\variant A.exe.2"));
  EXPECT_EQ("", Read(out + "twice-2.err"));

  for (size_t i = 0; i < samples.size(); ++i) {
    const PlantedFile& f = kFiles[i];
    const std::string path = PathOf(f);
    SCOPED_TRACE(path);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(testfs::ReadAll(path, &bytes));
    EXPECT_EQ(-1, testfs::FirstDifference(f.repairedBefore ? samples[i].repaired : samples[i].bytes,
                                          bytes));
    const bool deferred = f.hold == Hold::kInUse;
    if (deferred && REPORTED_PLATFORM == PLATFORM_WIN9X) {
      std::vector<uint8_t> copied;
      ASSERT_TRUE(testfs::ReadAll(CopyOf(path), &copied)) << CopyOf(path);
      EXPECT_EQ(-1, testfs::FirstDifference(samples[i].repaired, copied)) << "the copy";
    } else {
      EXPECT_FALSE(testfs::Exists(CopyOf(path))) << "no copy beside the file";
    }
    // Once, though the batch scanned the folder of the file in use twice.
    restarttest::ExpectRecorded(path, CopyOf(path), deferred, REPORTED_PLATFORM);
  }
}

TEST(AfterRestart, FilesInUseAreRepairedAndOthersAsTheScanLeftThem) {
  // The NT family's step of the next start is a service, which runs while the system does.
  ASSERT_TRUE(REPORTED_PLATFORM != PLATFORM_NT || restarttest::WaitForStartupStep(90000));
  for (const PlantedFile& f : kFiles) {
    const std::string path = PathOf(f);
    SCOPED_TRACE(path);
    const testpe::SampleFile sample = testpe::MakeSampleFile(f.kind);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(testfs::ReadAll(path, &bytes)) << "the file must never be lost";
    EXPECT_EQ(-1, testfs::FirstDifference(f.repairedAfter ? sample.repaired : sample.bytes, bytes));
    EXPECT_FALSE(testfs::Exists(CopyOf(path))) << "no copy is left";
    if (REPORTED_PLATFORM == PLATFORM_NT && f.hold == Hold::kInUse) {
      const std::vector<std::string> lines = restarttest::StartupLogLines();
      const std::string line =
          path + ": " +
          (f.kind == SampleKind::kVariantA ? "Win32.Quelder.A@mm cleaned at startup"
                                           : "Win32.Quelder.B@mm cleaned at startup");
      EXPECT_EQ(1, std::count(lines.begin(), lines.end(), line)) << line;
    }
  }
  EXPECT_TRUE(restarttest::PendingMoves().empty());
  EXPECT_TRUE(restarttest::WininitRenames().empty());
}

}  // namespace
