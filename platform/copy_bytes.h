// Copying one open file's bytes into another through their handles.
#pragma once

#include "platform/win32_api.h"

// Every byte of `source` from its start, written to `target` at its position; false when a
// read or a write failed or fell short.
bool CopyBytes(HANDLE source, HANDLE target);
