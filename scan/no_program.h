// A file that is no program, settled with one open instead of one for each engine.
#pragma once

#include <cstddef>
#include <cstdint>

// Whether the first `count` bytes of a file (all of it when it is shorter than a DOS header's
// 64) hold no DOS header that either engine would take: fewer than 64 bytes, or a first word
// that is neither "MZ" nor "ZM". Both engines then find nothing in the file.
bool StartsNoProgram(const uint8_t* start, size_t count);

// True when `path` can be opened and read as the variant B engine opens it (read-only,
// sharing only reading) and holds no DOS header that either engine would take: fewer than 64
// bytes, or a first word that is neither "MZ" nor "ZM". Both engines then find nothing, so
// both verdicts are "not infected". False in every other case, including a failed open or
// read: the engines then examine the file and give their own verdicts.
bool IsSurelyNoProgram(const char* path);
