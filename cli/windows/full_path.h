// Operands and the paths of options as the Windows scanner compares and names them.
#pragma once

#include <string>

// The full path of `path` (from the working folder, "/" as "\"), without a trailing
// backslash unless it is a drive root ("C:\"); empty when the system cannot make one of at
// most 259 characters.
std::string FullPath(const std::string& path);

bool IsDriveRoot(const std::string& path);

// `path` in capitals as the system's code page has them, so that two paths the file system
// takes for one compare equal byte for byte.
std::string PathInCapitals(const std::string& path);

// Whether `path` is `folder` or lies below it, without regard to case; both full paths.
bool IsAtOrBelow(const std::string& path, const std::string& folder);
