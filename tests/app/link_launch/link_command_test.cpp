// The pure parts of link launching: the fallback command line and the failure texts.
#include "app/hyperlink/link_command.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct CommandCase {
  const char* openCommand;
  const char* expected;
};

// Columns: the class's open command, the command line that opens "http://www.example.com/".
const CommandCase kCommandCases[] = {
    // Quoted placeholder: the blank before it stays, and one more is appended.
    {"\"C:\\Web\\browse.exe\" \"%1\"", "\"C:\\Web\\browse.exe\"  http://www.example.com/"},
    // Bare placeholder: the switches behind it go.
    {"C:\\Web\\browse.exe %1 -nohome -new", "C:\\Web\\browse.exe  http://www.example.com/"},
    // No placeholder: the target goes at the end.
    {"C:\\Web\\browse.exe -new", "C:\\Web\\browse.exe -new http://www.example.com/"},
    // The quoted form wins even when a bare "%1" comes first.
    {"b.exe %1x \"%1\"", "b.exe %1x  http://www.example.com/"},
    {"", " http://www.example.com/"},
};

TEST(BuildOpenCommand, CutsAtThePlaceholderAndAppendsTheTarget) {
  for (const CommandCase& c : kCommandCases) {
    char out[kLinkCommandSize];
    ASSERT_TRUE(BuildOpenCommand(c.openCommand, "http://www.example.com/", out, sizeof out))
        << c.openCommand;
    EXPECT_STREQ(c.expected, out) << "open command: " << c.openCommand;
  }
}

TEST(BuildOpenCommand, NeverRunsPastTheBuffer) {
  // 8 characters of command, a blank, 10 of target and the terminator: exactly 20.
  char out[32];
  std::memset(out, '#', sizeof out);
  EXPECT_TRUE(BuildOpenCommand("open.exe", "0123456789", out, 20));
  EXPECT_STREQ("open.exe 0123456789", out);
  std::memset(out, '#', sizeof out);
  EXPECT_FALSE(BuildOpenCommand("open.exe", "0123456789", out, 19));
  EXPECT_EQ('\0', out[0]);
  EXPECT_EQ('#', out[1]) << "nothing written behind the emptied result";

  // A long registry command and a long target, each fitting alone.
  std::string command(400, 'c'), target(200, 't');
  char big[kLinkCommandSize];
  EXPECT_FALSE(BuildOpenCommand(command.c_str(), target.c_str(), big, sizeof big));
  EXPECT_FALSE(BuildOpenCommand("x", "y", big, 0));
}

struct ErrorCase {
  int code;
  const char* reason;
};

// Columns: result code, the reason shown after "Can't open link:" and an empty line.
const ErrorCase kErrorCases[] = {
    {0, "The operating system is out\nof memory or resources."},
    {2, "The specified file was not found."},
    {3, "The specified path was not found."},
    {5, "The operating system denied\naccess to the specified file."},
    {8, "There was not enough memory to complete the operation."},
    {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
    {26, "A sharing violation occurred. "},
    {27, "The filename association is\nincomplete or invalid."},
    {28, "The DDE transaction could not\nbe completed because the request timed out."},
    {29, "The DDE transaction failed."},
    {30,
     "The DDE transaction could not\nbe completed because other DDE transactions\nwere being "
     "processed."},
    {31, "There is no application associated\nwith the given filename extension."},
    {32, "The specified dynamic-link library was not found."},
    {1, "Unknown Error (1) occurred."},
    {-7, "Unknown Error (-7) occurred."},
    {25, "Unknown Error (25) occurred."},
};

TEST(LaunchErrorMessage, WordsEveryCode) {
  for (const ErrorCase& c : kErrorCases)
    EXPECT_EQ(std::string("Can't open link:\n\n") + c.reason, LaunchErrorMessage(c.code))
        << "code " << c.code;
}

}  // namespace
