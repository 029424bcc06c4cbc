// Opening a link target and wording a failure to open it.
#pragma once

#include <windows.h>

int LaunchLink(const char* target, int showCommand);
LONG ReadKeyDefaultValue(HKEY root, const char* keyName, char* value);  // value: at least 260 chars
void ReportLaunchError(int result);
