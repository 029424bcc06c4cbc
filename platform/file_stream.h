// Buffered binary streams on regular files, for the engine that reads and repairs through the
// run-time library. Anything that is not a regular file is refused, as a file that cannot be
// opened: a FIFO would block the open or the first read for ever. A stream opened to write
// holds the file against other writers until it is closed, so that nobody cuts the file
// between the repair's length measurement and its writes.
#pragma once

#include <cstdio>

#include "platform/win32_api.h"

// "rb" when forWriting is false, "r+b" when it is true; null when the file cannot be opened
// so (missing, not a regular file, read-only, or held by another process).
FILE* OpenFileStream(const char* path, bool forWriting);

// Writes the stream's buffer to its file and the file's data to the disk: the run-time's
// flush and then the system's (_commit on Windows, fdatasync on Linux). False when either
// failed: what was written may then not be on the disk.
bool FlushStreamToDisk(FILE* stream);

// A binary stream ("rb", or "r+b" when forWriting) on a file handle that the caller opened,
// which from here belongs to the stream: closing the stream closes it, and it is closed here
// when no stream can be made (null). The handle stays usable for reads of the caller's own
// until the stream is closed.
FILE* StreamOverHandle(HANDLE handle, bool forWriting);
