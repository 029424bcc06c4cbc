// Which process paths the shell restart takes for the shell, and the command it starts.
#include "shell/shell_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct ShellPathCase {
  const char* path;
  bool isShell;
};

// path, whether it is the shell
const ShellPathCase kShellPathCases[] = {
    {"C:\\WINDOWS\\EXPLORER.EXE", true},
    {"C:\\windows\\explorer.exe", true},
    {"C:\\WINDOWS\\Explorer.exe", true},
    {"C:\\windows\\system32\\eXpLoReR.ExE", true},
    {"C:\\Program Files\\My Shell\\explorer.exe", true},
    {"C:/windows/explorer.exe", true},
    {"\\explorer.exe", true},
    // Only 'A' to 'Z' fold: 0xC9 is not an 'e' in any case.
    {"C:\\WINDOWS\\EXPLORER.EX\xC9", false},
    {"C:\\WINDOWS\\\xC9XPLORER.EXE", false},
    // A bare name cannot be started again from itself.
    {"explorer.exe", false},
    {"EXPLORER.EXE", false},
    // A longer file name that merely ends in the shell's name is some other program.
    {"C:\\Tools\\MYEXPLORER.EXE", false},
    {"C:\\Tools\\my explorer.exe", false},
    {"xexplorer.exe", false},
    {"C:explorer.exe", false},
    {"C:\\windows\\explorer.exe ", false},
    {"C:\\windows\\explorer.ex", false},
    {"C:\\windows\\explorer.exe.bak", false},
    {"C:\\explorer.exe\\notepad.exe", false},
    {"", false},
};

TEST(ShellPath, MatchesTheWholeFileNameInAnyCaseOfAsciiLetters) {
  for (const ShellPathCase& c : kShellPathCases)
    EXPECT_EQ(c.isShell, IsShellPath(c.path)) << "path: \"" << c.path << "\"";
  EXPECT_FALSE(IsShellPath(nullptr));
}

struct QuoteCase {
  const char* path;
  size_t size;
  const char* commandLine;  // nullptr: nothing to start
};

// path, buffer size, command line
const QuoteCase kQuoteCases[] = {
    {"C:\\windows\\explorer.exe", 64, "\"C:\\windows\\explorer.exe\""},
    {"C:\\qc shell\\explorer.exe", 64, "\"C:\\qc shell\\explorer.exe\""},
    {"C:\\a b\\c d\\explorer.exe", 64, "\"C:\\a b\\c d\\explorer.exe\""},
    {"C:\\x.exe", 11, "\"C:\\x.exe\""},  // exactly fits: 8 + 2 quotes + NUL
    {"C:\\x.exe", 10, nullptr},          // one byte short
    {"", 3, "\"\""},
    {"", 2, nullptr},
    {"", 0, nullptr},
    {"C:\\a\"b\\explorer.exe", 64, nullptr},
};

TEST(ShellPath, QuotesThePathWithinTheBufferOrStartsNothing) {
  for (const QuoteCase& c : kQuoteCases) {
    char buffer[80];
    std::memset(buffer, 'X', sizeof buffer);
    bool quoted = QuoteCommandPath(c.path, buffer, c.size);
    EXPECT_EQ(c.commandLine != nullptr, quoted) << "path: " << c.path << ", size " << c.size;
    if (quoted && c.commandLine != nullptr) {
      EXPECT_STREQ(c.commandLine, buffer);
    }
    for (size_t i = c.size; i < sizeof buffer; ++i)
      ASSERT_EQ('X', buffer[i]) << "written past the buffer at " << i << " for " << c.path;
  }
}

TEST(ShellPath, QuotesAPathOfTheLongestLengthInTheRestartBuffer) {
  std::string path = "C:\\" + std::string(259 - 3 - 13, 'd') + "\\explorer.exe";
  ASSERT_EQ(259u, path.size());
  char commandLine[262];
  ASSERT_TRUE(QuoteCommandPath(path.c_str(), commandLine, sizeof commandLine));
  EXPECT_EQ("\"" + path + "\"", std::string(commandLine));
}

}  // namespace
