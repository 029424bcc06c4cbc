#include <new>

#include "scan/platform_family.h"
#include "scan/startup_record.h"
#include "scan/wininit_record.h"

CReplacementRecord* NewReplacementRecord(short platform) {
  switch (platform) {
    case PLATFORM_WIN9X:
      return new (std::nothrow) CWininitRecord;
    case PLATFORM_NT:
      return new (std::nothrow) CStartupRecord;
    default:
      return nullptr;
  }
}
