/*
 * Maps the system's platform id to the PLATFORM_ values that NewReplacementRecord switches on.
 */
#include <windows.h>

#include "scan/platform_family.h"

short RunningPlatformFamily() {
  OSVERSIONINFOA version = {};
  // GetVersionExA fails unless the structure's size is set beforehand.
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) return PLATFORM_OTHER;
  if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return PLATFORM_WIN9X;
  if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) return PLATFORM_NT;
  return PLATFORM_OTHER;
}
