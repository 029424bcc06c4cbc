// Recording, with the operating system, that a locked file is cleaned at the next start of
// the computer. The two Windows families do it differently (wininit_record.h,
// startup_record.h); the scan run picks one for the platform and owns it. Either way the
// engines first repair a copy of the file's bytes, made where the family's record wants it,
// so that only a repair known to succeed is promised.
#pragma once

#include <memory>

#include "platform/engine_file.h"

// A copy of a locked file's bytes for the engines to repair: created new by the recorder,
// reached through this object alone, and removed when the object goes unless it is kept.
class CRepairCopy : public CEngineFile {
 public:
  // The copy stays when the object goes: the record names it.
  void Keep() { m_kept = true; }

 protected:
  bool kept() const { return m_kept; }

 private:
  bool m_kept = false;
};

class CReplacementRecord {
 public:
  virtual ~CReplacementRecord() = default;
  // A new copy of `file`'s bytes as they are now; null when none can be made.
  virtual std::unique_ptr<CRepairCopy> NewCopy(CEngineFile& file) = 0;
  // Records that at the next start `file` is cleaned as `copy`, which the engines have
  // repaired, shows. True only when the system has the whole record and it is on the disk;
  // false leaves nothing recorded that would lose the file. A record that may still reach the
  // disk after a false (its flush failed) finds nothing to put in place once the copy is gone.
  virtual bool Record(CEngineFile& file, CRepairCopy& copy) = 0;
};

// The recorder for a platform family (PLATFORM_*), or null where nothing can be recorded
// (neither family, or Windows PE, which forgets its records when it stops). The caller owns it.
CReplacementRecord* NewReplacementRecord(short platform);
// The same, told whether the system is Windows PE.
CReplacementRecord* NewReplacementRecordOn(short platform, bool windowsPe);
