// The result of one file check by one engine driver (CleanFileA, CleanFileB).
#pragma once

enum ScanVerdict {
  VERDICT_UNREADABLE = -2,  // the file could not be opened for reading
  VERDICT_LOCKED = -1,      // infected, but the file could not be opened for writing
  VERDICT_NOT_INFECTED = 0,
  VERDICT_CLEANED = 1,       // infected and repaired; the whole file's data is on the disk
  VERDICT_CLEAN_FAILED = 2,  // infected, repair failed or not known to be on the disk
};

// The verdict's name, for test output and diagnostics.
const char* VerdictName(int verdict);

// Which engine found a file infected.
enum VirusVariant {
  VARIANT_A,
  VARIANT_B,
};
