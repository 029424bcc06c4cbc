// Recording, with the operating system, that a repaired copy replaces a file at the next
// start of the computer. The two Windows families do it differently (wininit_record.h,
// delayed_move_record.h); the scan run picks one for the platform and owns it.
#pragma once

class CReplacementRecord {
 public:
  virtual ~CReplacementRecord() = default;
  // Records that `copy` takes the place of `path` at the next start. True only when the
  // system has the whole replacement and it is on the disk; false leaves nothing recorded
  // that would lose `path`. A record that may still reach the disk after a false (its flush
  // failed) finds nothing to put in place once the caller has removed the copy.
  virtual bool Record(const char* path, const char* copy) = 0;
};

// The recorder for a platform family (PLATFORM_*), or null where nothing can be recorded.
// The caller owns it.
CReplacementRecord* NewReplacementRecord(short platform);
