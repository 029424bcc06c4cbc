// A file that is no program: neither engine can find anything in it.
#pragma once

#include <cstddef>
#include <cstdint>

// Whether the first `count` bytes of a file (all of it when it is shorter than a DOS header's
// 64) hold no DOS header that either engine would take: fewer than 64 bytes, or a first word
// that is neither "MZ" nor "ZM". Both engines then find nothing in the file.
bool StartsNoProgram(const uint8_t* start, size_t count);
