// The one seam between the engines (and the scan run) and the platform. On Windows this is the real
// Win32 API; on Linux it is our own small implementation of the subset the engines call, with the
// same names, types and behaviour they rely on.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <io.h>  // the run-time library's directory search
#else
#include "platform/native/find_files.h"
#include "platform/native/win32_files.h"
#endif
