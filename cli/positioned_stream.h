// A read-only stdio stream over a descriptor that the caller keeps open. Every read is a
// positioned read at the stream's own offset, so the descriptor's position never moves,
// a seek costs no system call, and closing the stream leaves the descriptor open.
#pragma once

#include <cstdio>

// Null when the stream could not be made.
FILE* OpenPositionedStream(int fd);
