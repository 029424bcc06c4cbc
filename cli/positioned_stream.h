// A read-only stdio stream over a descriptor that the caller keeps open. Every read is a
// positioned read at the stream's own offset, so the descriptor's position never moves,
// a seek costs no system call, and closing the stream leaves the descriptor open.
#pragma once

#include <cstddef>
#include <cstdio>

#include "cli/file_start.h"

// Null when the stream could not be made. A read that begins inside one of `known` (bytes of
// the file read already, which must stay until the stream is closed) is served from there.
FILE* OpenPositionedStream(int fd, const KnownExtent* known = nullptr, size_t knownCount = 0);
