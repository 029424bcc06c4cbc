#include "scan/temp_name.h"

#include <cstring>

namespace {
constexpr size_t kLongestPath = 259;
constexpr char kSuffix[] = ".tmp";
constexpr size_t kSuffixLength = sizeof kSuffix - 1;
static_assert(kLongestPath + 1 <= kTempNameSize, "a path fits the name buffer");
}  // namespace

bool TempNameFor(const char* path, char (&name)[kTempNameSize]) {
  name[0] = '\0';
  if (path == nullptr) return false;
  const size_t length = strnlen(path, kLongestPath + 1);
  if (length == 0 || length > kLongestPath) return false;
  std::memcpy(name, path, length + 1);
  if (length + kSuffixLength < kLongestPath + 1) {
    std::memcpy(name + length, kSuffix, kSuffixLength + 1);
  } else {
    name[length - 1] = '_';
  }
  return true;
}

bool CopyNameFor(const char* path, char (&name)[kTempNameSize], bool (*exists)(const char*)) {
  if (!TempNameFor(path, name)) return false;
  if (std::strcmp(name, path) != 0) return true;
  // The rule gave the infected file's own name: the copy would overwrite it and a failure
  // would delete it. Take another name beside it.
  const size_t last = std::strlen(name) - 1;
  for (const char* c = "~0123456789"; *c != '\0'; ++c) {
    name[last] = *c;
    if (!exists(name)) return true;
  }
  name[0] = '\0';
  return false;
}
