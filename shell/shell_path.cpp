#include "shell/shell_path.h"

#include <cstring>

#include "engines/common/bounds.h"

namespace {

const char kShellFileName[] = "explorer.exe";
const size_t kShellNameLength = sizeof kShellFileName - 1;

// Only 'A' to 'Z' fold: in the system's code page other bytes may be parts of other letters.
char FoldAsciiUpper(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsFolderSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool IsShellPath(const char* path) {
  if (path == nullptr) return false;
  size_t length = std::strlen(path);
  if (length <= kShellNameLength) return false;
  const char* name = path + (length - kShellNameLength);
  if (!IsFolderSeparator(name[-1])) return false;
  for (size_t i = 0; i < kShellNameLength; ++i) {
    if (FoldAsciiUpper(name[i]) != kShellFileName[i]) return false;
  }
  return true;
}

bool QuoteCommandPath(const char* path, char* commandLine, size_t size) {
  if (path == nullptr || commandLine == nullptr) return false;
  size_t length = std::strlen(path);
  // No quote can be escaped inside a quoted program name; Windows paths hold none anyway.
  if (std::memchr(path, '"', length) != nullptr) return false;
  // The path, the closing quote and the terminator follow the opening quote.
  if (!InBounds(1, length + 2, size)) return false;
  commandLine[0] = '"';
  std::memcpy(commandLine + 1, path, length);
  commandLine[length + 1] = '"';
  commandLine[length + 2] = '\0';
  return true;
}
