#include "cli/windows/console_output.h"

#include <windows.h>
#include <io.h>

#include <vector>

#include "cli/windows/console_text.h"
#include "platform/kernel32_function.h"

namespace {

using WriteConsoleWFn = BOOL(WINAPI*)(HANDLE console, const VOID* text, DWORD length,
                                      DWORD* written, VOID* reserved);

// The console the stream writes to, or null when it writes elsewhere.
HANDLE ConsoleOf(FILE* stream) {
  const intptr_t handle = _get_osfhandle(_fileno(stream));
  if (handle == -1) return nullptr;
  HANDLE console = reinterpret_cast<HANDLE>(handle);
  return IsConsole(console) ? console : nullptr;
}

// Through WriteConsoleW, where the system has it; false when nothing was written (Windows
// 95/98/Me export it as a stub that fails).
bool WriteWide(HANDLE console, const std::vector<WCHAR>& wide) {
  static const WriteConsoleWFn writeConsoleW = Kernel32Function<WriteConsoleWFn>("WriteConsoleW");
  if (writeConsoleW == nullptr) return false;
  DWORD written = 0;
  return writeConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) !=
         FALSE;
}

void WriteNarrow(HANDLE console, const std::string& bytes) {
  DWORD written = 0;
  WriteConsoleA(console, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

void PutConsoleText(FILE* stream, const std::string& text, bool utf8) {
  HANDLE console = ConsoleOf(stream);
  if (console == nullptr) {
    std::fputs(text.c_str(), stream);
    return;
  }
  // Whatever the stream still holds goes first.
  std::fflush(stream);
  const UINT codePage = utf8 ? CP_UTF8 : CP_ACP;
  std::vector<WCHAR> wide;
  if (WideOf(text, codePage, &wide) && WriteWide(console, wide)) return;
  // In the console's own code page; a text that does not convert (UTF-8 where the system
  // has no converter for it, Windows 95) goes as it is.
  WriteNarrow(console, InCodePage(text, codePage, GetConsoleOutputCP()));
}
