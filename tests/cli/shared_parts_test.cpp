// The parts the Linux and the Windows scanner share that no run of the Linux scanner can
// show: the exit status of a restart needed, and the UTF-8 that the Windows program encodes
// from UTF-16 for its JSON.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/program_name.h"
#include "cli/reporter.h"
#include "cli/utf8_from_utf16.h"

namespace {

TEST(ExitStatus, AnErrorWinsOverARestartNeededAndThatOverAFinding) {
  // Columns: findings, repaired at the next start, failed, unreadable, errors, files in use,
  // programs among them, stop signal, status.
  const struct {
    int found, deferred, failed, unreadable, errors, inUse, programs, signal, status;
  } cases[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0},
      {1, 0, 0, 0, 0, 0, 0, 0, 1},
      {2, 1, 0, 0, 0, 0, 0, 0, 3},
      {1, 1, 0, 0, 0, 0, 0, 0, 3},
      {2, 1, 1, 0, 0, 0, 0, 0, 2},
      {1, 1, 0, 1, 0, 0, 0, 0, 2},
      {0, 0, 0, 1, 0, 0, 0, 0, 2},
      {1, 1, 1, 1, 0, 0, 0, 2, 130},
      // A file in use is not examined, but only a program left unchecked is an error.
      {0, 0, 0, 0, 0, 3, 0, 0, 0},
      {1, 0, 0, 0, 0, 3, 0, 0, 1},
      {1, 1, 0, 0, 0, 3, 0, 0, 3},
      {0, 0, 0, 0, 0, 3, 1, 0, 2},
      // An operand not there, a backup not made.
      {0, 0, 0, 0, 1, 0, 0, 0, 2},
      {1, 1, 0, 0, 1, 0, 0, 0, 2},
  };
  for (const auto& c : cases) {
    ScanTotals totals;
    totals.foundA = static_cast<uint64_t>(c.found);
    totals.deferred = static_cast<uint64_t>(c.deferred);
    totals.failed = static_cast<uint64_t>(c.failed);
    totals.unreadable = static_cast<uint64_t>(c.unreadable);
    totals.errors = static_cast<uint64_t>(c.errors);
    totals.inUse = static_cast<uint64_t>(c.inUse);
    totals.inUsePrograms = static_cast<uint64_t>(c.programs);
    EXPECT_EQ(c.status, ExitStatusOf(totals, c.signal))
        << c.found << " found, " << c.deferred << " at the next start, " << c.failed << " failed, "
        << c.unreadable << " unreadable, " << c.errors << " errors, " << c.inUse << " in use ("
        << c.programs << " programs), signal " << c.signal;
  }
}

TEST(ProgramName, ProgramsAreKnownByTheExtensionOfTheirLastName) {
  // Columns: the path, whether it names a program.
  const struct {
    const char* path;
    bool program;
  } cases[] = {
      {"C:\\WINDOWS\\explorer.exe", true}, {"C:\\W\\SHELL32.DLL", true}, {"C:\\W\\logon.Scr", true},
      {"C:\\W\\mode.com", true},           {"C:\\W\\desk.cpl", true},    {"C:\\W\\x.ocx", true},
      {"C:\\pagefile.sys", false},         {"C:\\W\\NTUSER.DAT", false}, {"C:\\W\\SYSTEM", false},
      {"C:\\dir.exe\\SOFTWARE", false},    {"/mnt/w/a.exe", true},       {"C:\\W\\a.exe.1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.program, NamesAProgram(c.path)) << c.path;
}

TEST(Reporter, AFileInUseHasALineOfItsOwnAndItsCountInTheSummary) {
  EXPECT_STREQ("will be cleaned at startup", FindingStatusText(FINDING_CLEAN_AT_STARTUP));
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  ASSERT_NE(nullptr, out);
  {
    CReporter reporter(out, stderr, false);
    reporter.Finding("C:\\in use.exe", VARIANT_A, FINDING_CLEAN_AT_STARTUP);
    ScanTotals totals;
    totals.foundA = 1;
    totals.deferred = 1;
    totals.inUse = 2;
    totals.inUsePrograms = 1;
    reporter.Summary(totals, ScanSummary());
  }
  std::fclose(out);
  const std::string shown(text, size);
  std::free(text);
  EXPECT_EQ(0u, shown.find("C:\\in use.exe: Win32.Quelder.A@mm will be cleaned at startup\n"))
      << shown;
  EXPECT_NE(std::string::npos, shown.find("\nCleaned at next start:    1\n")) << shown;
  EXPECT_NE(std::string::npos, shown.find("\nIn use, not examined:     2 (1 named as programs)\n"))
      << shown;
}

TEST(Utf8FromUtf16, EncodesEveryPlaneAndReplacesLoneSurrogates) {
  // Columns: UTF-16 units, the UTF-8 bytes.
  const struct {
    std::vector<uint16_t> units;
    std::string utf8;
  } cases[] = {
      {{}, ""},
      {{'C', ':', '\\', 'a'}, "C:\\a"},
      {{0x00E9}, "\xC3\xA9"},                  // é, two bytes
      {{0x20AC}, "\xE2\x82\xAC"},              // €, three bytes
      {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},  // a pair, four bytes
      {{0xD83D}, "\xEF\xBF\xBD"},              // a high surrogate alone
      {{0xDE00, 'x'}, "\xEF\xBF\xBDx"},        // a low one alone
      {{0xD83D, 0xD83D, 0xDE00}, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {{0x007F, 0x0080, 0x07FF, 0x0800, 0xFFFF}, "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.utf8, Utf8FromUtf16(c.units.data(), c.units.size())) << c.units.size() << " units";
  }
}

}  // namespace
