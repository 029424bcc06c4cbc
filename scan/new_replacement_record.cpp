#include <new>

#include "scan/platform_family.h"
#include "scan/startup_record.h"
#include "scan/windows_pe.h"
#include "scan/wininit_record.h"

CReplacementRecord* NewReplacementRecord(short platform) {
  return NewReplacementRecordOn(platform, platform == PLATFORM_NT && RunsFromWindowsPe());
}

CReplacementRecord* NewReplacementRecordOn(short platform, bool windowsPe) {
  switch (platform) {
    case PLATFORM_WIN9X:
      return new (std::nothrow) CWininitRecord;
    case PLATFORM_NT:
      // What Windows PE records is forgotten when it stops: a promise it cannot keep.
      return windowsPe ? nullptr : new (std::nothrow) CStartupRecord;
    default:
      return nullptr;
  }
}
