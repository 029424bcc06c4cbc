/*
 * Converts text between code pages by way of UTF-16, and tells a console handle from a redirected
 * one. WideOf does the first half for both converters, which hand back the input bytes when it
 * fails, so a path still gets printed.
 */
#include "cli/windows/console_text.h"

#include <cstdint>
#include <vector>

#include "cli/utf8_from_utf16.h"

bool WideOf(const std::string& text, UINT from, std::vector<WCHAR>* wide) {
  wide->clear();
  // Empty text has to succeed here, since MultiByteToWideChar fails on a length of zero.
  if (text.empty()) return true;
  const int length = static_cast<int>(text.size());
  const int needed = MultiByteToWideChar(from, 0, text.data(), length, nullptr, 0);
  if (needed <= 0) return false;
  wide->resize(static_cast<size_t>(needed));
  return MultiByteToWideChar(from, 0, text.data(), length, wide->data(), needed) == needed;
}

std::string InCodePage(const std::string& text, UINT from, UINT to) {
  std::vector<WCHAR> wide;
  if (text.empty() || from == to || !WideOf(text, from, &wide)) return text;
  const int length = static_cast<int>(wide.size());
  // With an explicit length no terminator is counted, so the output holds the converted bytes
  // alone.
  const int needed = WideCharToMultiByte(to, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return text;
  std::string out(static_cast<size_t>(needed), '\0');
  if (WideCharToMultiByte(to, 0, wide.data(), length, &out[0], needed, nullptr, nullptr) != needed)
    return text;
  return out;
}

std::string Utf8OfAnsi(const std::string& path) {
  std::vector<WCHAR> wide;
  // A path that does not convert keeps its bytes; the reporter replaces what is not UTF-8.
  if (!WideOf(path, CP_ACP, &wide)) return path;
  static_assert(sizeof(WCHAR) == sizeof(uint16_t), "UTF-16 units");
  return Utf8FromUtf16(reinterpret_cast<const uint16_t*>(wide.data()), wide.size());
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  // GetConsoleMode fails for a disk file or a pipe, which is what tells redirected output apart.
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

PathForms ConsolePathForms() { return {PrintablePath, Utf8OfAnsi}; }
