// The forms of a path in the console program's output, in the Windows build under Wine: the
// console's code page for a console window, the ANSI bytes for a file, UTF-8 for JSON.
#include "cli/windows/console_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConsoleText, APathReadsInTheConsolesCodePageAsExplorerShowsIt) {
  // Columns: the path in code page 1252 (Western ANSI), code page 850 (a Western console).
  const struct {
    std::string ansi;
    std::string console;
  } cases[] = {
      {"C:\\plain.exe", "C:\\plain.exe"},
      {"C:\\caf\xE9.exe", "C:\\caf\x82.exe"},
      {"C:\\\xC4rger \xFC\xDF.exe", "C:\\\x8Erger \x81\xE1.exe"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.console, InCodePage(c.ansi, 1252, 850)) << c.ansi;
    EXPECT_EQ(c.ansi, InCodePage(c.console, 850, 1252)) << c.ansi;
  }
  // A character the console cannot spell becomes its default character, never a cut line.
  EXPECT_EQ("C:\\?.exe", InCodePage("C:\\\x80.exe", 1252, 437));
}

TEST(ConsoleText, JsonCarriesTheAnsiPathAsUtf8) {
  ASSERT_EQ(1252u, GetACP()) << "the prefix's ANSI code page";
  EXPECT_EQ("C:\\caf\xC3\xA9 \xE2\x82\xAC.exe", Utf8OfAnsi("C:\\caf\xE9 \x80.exe"));
  EXPECT_EQ("C:\\plain.exe", Utf8OfAnsi("C:\\plain.exe"));
}

}  // namespace
