// NT family: the copy of a locked file's bytes on which the engines try the cleaning first, so
// that "will be cleaned at startup" is said only of a repair that works. It is made new in the
// tool's own folder, reached only through the handle that made it (the engines get
// duplicates of it), and deleted by the system when the last handle closes.
#pragma once

#include <memory>
#include <string>

#include "platform/nt/nt_handle.h"
#include "scan/replacement_record.h"

class CTrialCopy final : public CRepairCopy {
 public:
  // A copy of what `file` holds now; null when it cannot be made.
  static std::unique_ptr<CTrialCopy> Make(CEngineFile& file);

  const char* Path() const override { return m_path.c_str(); }
  HANDLE Open(DWORD access, DWORD shareMode) override;
  FILE* OpenStream(bool forWriting) override;
  void ClearReadOnlyAndHidden() override {}  // made by the tool without either

 private:
  CTrialCopy() = default;

  std::string m_path;
  CNtHandle m_handle;
};
