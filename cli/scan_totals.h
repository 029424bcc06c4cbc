// The counts of one scan, raised by every worker and read by the progress line.
#pragma once

#include <atomic>
#include <cstdint>

struct ScanTotals {
  std::atomic<uint64_t> files{0};       // regular files examined
  std::atomic<uint64_t> fileBytes{0};   // their sizes (not what was read of them)
  std::atomic<uint64_t> foundA{0};      // findings of variant A
  std::atomic<uint64_t> foundB{0};      // findings of variant B
  std::atomic<uint64_t> cleaned{0};     // findings repaired
  std::atomic<uint64_t> deferred{0};    // findings repaired on a copy that replaces the file
                                        // at the next start (Windows only)
  std::atomic<uint64_t> failed{0};      // findings not repaired although repair was asked
  std::atomic<uint64_t> unreadable{0};  // files and folders that could not be read
  std::atomic<uint64_t> skipped{0};     // every "skipped" line: links, special files, ...
  std::atomic<uint64_t> inUse{0};       // of them, files another process holds (Windows)
  // Of those, the ones named as programs (.exe, .dll, ...): programs not checked.
  std::atomic<uint64_t> inUsePrograms{0};
  std::atomic<uint64_t> errors{0};  // operands not there, backups not made, ...
  // Bytes read through io_uring (Linux), which the process's own count of its reads leaves
  // out.
  std::atomic<uint64_t> bytesReadBatched{0};

  uint64_t Findings() const { return foundA.load() + foundB.load(); }
};
