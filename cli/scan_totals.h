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
  std::atomic<uint64_t> skipped{0};     // links, special files, other file systems
  // Bytes read through io_uring (Linux), which the process's own count of its reads leaves
  // out.
  std::atomic<uint64_t> bytesReadBatched{0};

  uint64_t Findings() const { return foundA.load() + foundB.load(); }
};
