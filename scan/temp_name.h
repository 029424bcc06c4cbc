// The name of the repaired copy that will replace a locked file at the next start.
#pragma once

#include <cstddef>

constexpr size_t kTempNameSize = 264;

// The copy's name by the tool's rule: the path with ".tmp" appended when the result fits in
// 259 characters (a path of up to 255), otherwise the path with its last character replaced
// by "_" (the same length). False, with an empty name, for an empty path or one longer than
// 259 characters.
bool TempNameFor(const char* path, char (&name)[kTempNameSize]);

// As TempNameFor, but never the path itself: a path of 256 or more characters that ends in "_"
// gets the first free name among those with its last character replaced by "~", "0" … "9".
// `exists` tells whether a name is taken. False when no name could be found.
bool CopyNameFor(const char* path, char (&name)[kTempNameSize], bool (*exists)(const char* name));
