/*
 * Picks the recorder by platform family; a failed allocation also gives null, which
 * CDeferredCleaner takes as nothing can be recorded.
 */
#include <new>

#include "scan/delayed_move_record.h"
#include "scan/platform_family.h"
#include "scan/wininit_record.h"

CReplacementRecord* NewReplacementRecord(short platform) {
  switch (platform) {
    case PLATFORM_WIN9X:
      return new (std::nothrow) CWininitRecord;
    case PLATFORM_NT:
      return new (std::nothrow) CDelayedMoveRecord;
    default:
      return nullptr;
  }
}
