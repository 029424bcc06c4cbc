// Windows 95/98/Me: a line "path=copy" in the [rename] section of the Windows folder's
// wininit.ini, which the system carries out at its next start. Record is true once the line
// is in the file and the file is on the disk.
#pragma once

#include "scan/replacement_record.h"

class CWininitRecord : public CReplacementRecord {
 public:
  // The copy beside the file, which the line names.
  std::unique_ptr<CRepairCopy> NewCopy(CEngineFile& file) override;
  bool Record(CEngineFile& file, CRepairCopy& copy) override;
};

// The form in which a path goes into wininit.ini: its short (8.3) form, which the start-up
// program of that family needs, as long as it reads back unchanged from a profile line (no
// "=", and no ";" or "[" to start it). False when the path cannot be given so.
bool WininitPathFor(const char* path, char (&out)[260]);
