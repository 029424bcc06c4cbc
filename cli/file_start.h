// What the scanner reads of a file before the engines do: its first block and, for a file
// that may be a program whose PE headers begin beyond that block, the block at those
// headers. Most files are settled by the first block alone; for a program the engines take
// its headers from here instead of reading them again.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// A program's headers and section table usually end well inside its first 4 KB.
constexpr uint32_t kFirstBlockSize = 4096;
constexpr uint32_t kHeaderBlockSize = 4096;

// Bytes of a file at an offset, read already.
struct KnownExtent {
  uint64_t offset;
  const uint8_t* bytes;
  uint32_t length;
};

// What was read of a file's start, into the caller's blocks: `first` holds kFirstBlockSize
// bytes, `header` (which may be null while no header block is read) kHeaderBlockSize.
struct FileStart {
  FileStart(uint8_t* firstBlock, uint8_t* headerBlock) : first(firstBlock), header(headerBlock) {}
  uint8_t* first;
  uint32_t firstLength = 0;  // read at offset 0
  uint8_t* header;
  uint64_t headerOffset = 0;
  uint32_t headerLength = 0;  // read at headerOffset; 0: none
};

// What to read of the first block: all of it, or the whole file when that is shorter.
uint32_t FirstBlockLength(off_t fileSize);

// For a file whose first block is read: true when it may be a program whose PE headers begin
// beyond that block and inside the file; *offset and *length then say what to read.
bool HeaderBlockWanted(const FileStart& start, off_t fileSize, uint64_t* offset, uint32_t* length);

// What the engines may take from memory instead of the file: the parts of the blocks read
// that lie below the end of the section table. The blocks were read before the scanner took
// the shared lock that keeps a repair (which takes an exclusive one) from writing while the
// engines read; a repair writes at the entry point and in the body, never in the headers.
// Gives how many of `extents` it filled.
size_t HeaderExtents(const FileStart& start, KnownExtent extents[2]);
