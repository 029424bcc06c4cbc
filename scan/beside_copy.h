// The repaired copy that stands beside a locked file under the tool's ".tmp" name until the
// start-up of the 95/98/Me family puts it in the file's place. It is reached by its path,
// as everything is on that family.
#pragma once

#include <memory>

#include "platform/engine_file.h"
#include "scan/replacement_record.h"
#include "scan/temp_name.h"

class CBesideCopy final : public CRepairCopy {
 public:
  // A copy of `file` beside it (CopyNameFor's name; a copy of an earlier run under that name
  // is replaced); null, with nothing left under the name that this made, when it cannot be
  // made.
  static std::unique_ptr<CBesideCopy> Make(CEngineFile& file);
  ~CBesideCopy() override;
  CBesideCopy(const CBesideCopy&) = delete;
  CBesideCopy& operator=(const CBesideCopy&) = delete;

  const char* Path() const override { return m_name; }
  HANDLE Open(DWORD access, DWORD shareMode) override { return m_file.Open(access, shareMode); }
  FILE* OpenStream(bool forWriting) override { return m_file.OpenStream(forWriting); }
  void ClearReadOnlyAndHidden() override { m_file.ClearReadOnlyAndHidden(); }

 private:
  CBesideCopy() = default;

  char m_name[kTempNameSize] = {};
  CPathEngineFile m_file{m_name};
};

// Removes a copy that this tool made, whatever attributes it took from the original.
void RemoveOwnCopy(const char* copy);
