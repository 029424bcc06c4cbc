// The one bounds predicate of the project: whether a range lies inside a buffer or a file.
#pragma once

#include <cstdint>

// True when n bytes at off lie inside a buffer (or file) of len bytes. Written so that it
// cannot overflow: never off + n. 64-bit, so that file offsets and lengths fit on both builds.
inline bool InBounds(uint64_t off, uint64_t n, uint64_t len) { return n <= len && off <= len - n; }
