// quelder-scan.exe in a console window of its own, its lines read back from the window's
// screen buffer: what a user sees there, in the Windows build under Wine.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_program.h"
#include "tests/support/sample_files.h"
#include "tests/support/test_files.h"

namespace {

// The program's own folder, where the scanner is built beside it.
std::string OwnFolder() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string self = path;
  return self.substr(0, self.rfind('\\') + 1);
}

std::wstring WideOfAnsi(const std::string& text) {
  std::wstring wide(text.size(), L'\0');
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                         &wide[0], static_cast<int>(wide.size()));
  wide.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return wide;
}

// Runs the scanner with `arguments` in a new console of this process and gives back what its
// screen buffer shows, row after row (a line longer than a row goes on in the next), and its
// exit status. The test's own standard handles are kept and given back afterwards.
bool RunInConsole(const std::string& arguments, std::wstring* shown, unsigned long* status) {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  FreeConsole();
  bool ran = false;
  if (AllocConsole()) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE screen =
        CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, 0, nullptr);
    HANDLE process = nullptr, thread = nullptr;
    if (screen != INVALID_HANDLE_VALUE &&
        testfs::StartWithHandles(OwnFolder() + "quelder-scan.exe", arguments, nullptr, screen,
                                 &process, &thread)) {
      ran = WaitForSingleObject(process, 60000) == WAIT_OBJECT_0;
      if (!ran) TerminateProcess(process, 1);
      GetExitCodeProcess(process, status);
      CloseHandle(thread);
      CloseHandle(process);
      CONSOLE_SCREEN_BUFFER_INFO info;
      ran = ran && GetConsoleScreenBufferInfo(screen, &info);
      shown->clear();
      for (SHORT row = 0; ran && row <= info.dwCursorPosition.Y; ++row) {
        std::wstring cells(static_cast<size_t>(info.dwSize.X), L' ');
        DWORD got = 0;
        ReadConsoleOutputCharacterW(screen, &cells[0], static_cast<DWORD>(cells.size()), {0, row},
                                    &got);
        shown->append(cells, 0, got);
      }
    }
    if (screen != INVALID_HANDLE_VALUE) CloseHandle(screen);
    FreeConsole();
  }
  SetStdHandle(STD_INPUT_HANDLE, in);
  SetStdHandle(STD_OUTPUT_HANDLE, out);
  SetStdHandle(STD_ERROR_HANDLE, err);
  return ran;
}

// A name with letters of the Western ANSI code page that the console's own code page puts at
// other bytes: the console shows it as Explorer does.
TEST(ConsoleWindow, ANameOutsideAsciiReadsAsExplorerShowsIt) {
  ASSERT_EQ(1252u, GetACP()) << "the prefix's ANSI code page";
  testfs::TempDir dir;
  const std::string path = dir.File("caf\xE9 \xC4rger.exe");
  ASSERT_TRUE(testpe::WriteSampleFile(path, testpe::SampleKind::kVariantA));
  std::wstring shown;
  unsigned long status = 99;
  ASSERT_TRUE(RunInConsole("--no-repair --quiet \"" + dir.path() + "\"", &shown, &status));
  EXPECT_EQ(1u, status);
  const std::wstring line = WideOfAnsi(path + ": Win32.Quelder.A@mm found");
  EXPECT_NE(std::wstring::npos, shown.find(line))
      << "the window shows (as UTF-16 code units): " << testing::PrintToString(shown);
}

}  // namespace
