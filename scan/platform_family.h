// The Windows family the tool runs on: it decides how a replacement at the next start is
// recorded.
#pragma once

enum : short {
  PLATFORM_OTHER = 0,
  PLATFORM_WIN9X = 1,  // Windows 95/98/Me
  PLATFORM_NT = 2,     // Windows NT family
};

#ifdef _WIN32
// The family of the running system, from GetVersionExA (PLATFORM_OTHER when it fails or
// names neither family).
short RunningPlatformFamily();
#endif
