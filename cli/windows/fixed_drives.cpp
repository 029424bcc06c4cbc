/*
 * Turns the system's bit mask of drives into root paths, keeping the fixed ones.
 */
#include "cli/windows/fixed_drives.h"

#include <windows.h>

std::vector<std::string> FixedDriveRoots() {
  std::vector<std::string> roots;
  const DWORD drives = GetLogicalDrives();
  for (int letter = 0; letter < 26; ++letter) {
    // Bit 0 is A, so a mask of 0x0C goes on with C and D.
    if ((drives & (1u << letter)) == 0) continue;
    const std::string root = std::string(1, static_cast<char>('A' + letter)) + ":\\";
    if (GetDriveTypeA(root.c_str()) == DRIVE_FIXED) roots.push_back(root);
  }
  return roots;
}
