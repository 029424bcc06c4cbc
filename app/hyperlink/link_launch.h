// Opening a link target: first with the shell, then with the open command of the ".htm"
// association. Results follow the shell's convention: greater than 32 is success.
#pragma once

#include <windows.h>

int LaunchLink(const char* target, int showCommand);
LONG ReadKeyDefaultValue(HKEY root, const char* keyName, char* value);  // value: at least 260 chars
void ReportLaunchError(int result);
