#include "scan/startup_record.h"

#include <windows.h>

#include <memory>

#include "platform/nt/nt_engine_file.h"
#include "platform/nt/nt_folder.h"
#include "platform/nt/nt_open.h"
#include "scan/startup_records.h"
#include "scan/startup_service.h"
#include "scan/trial_copy.h"

namespace {

std::string OwnProgram() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  return length > 0 && length < sizeof path ? std::string(path, length) : std::string();
}

}  // namespace

CStartupRecord::CStartupRecord(std::string stepProgram)
    : m_stepProgram(stepProgram.empty() ? OwnProgram() : stepProgram) {}

std::unique_ptr<CRepairCopy> CStartupRecord::NewCopy(CEngineFile& file) {
  return CTrialCopy::Make(file);
}

bool CStartupRecord::Record(CEngineFile& file, CRepairCopy&) {
  CNtEngineFile* examined = dynamic_cast<CNtEngineFile*>(&file);
  if (examined == nullptr || m_stepProgram.empty()) return false;
  StartupRecord record;
  // The file named as it was examined, one more time: what is recorded is what the scan found.
  if (!examined->Confirm(&record.identity)) return false;
  // The folder by the path the walk gave it, which may be a short form: it opens the folder
  // the walk held, and the next start checks that the file it reaches there is this one.
  const std::string path = examined->Path();
  if (!WideFolderOf(path, &record.folder)) return false;
  // The next start opens the folder by that path, which must lead to the folder the walk held:
  // a name the code page cannot spell shows "?" there, and a folder renamed since leads to
  // another or none. The step would then leave the file as it is.
  std::unique_ptr<CNtFolder> named;
  if (CNtFolder::OpenPath(record.folder, &named) != CNtFolder::kOpened ||
      named->identity() != examined->Folder().identity()) {
    return false;
  }
  record.name = examined->Name();
  record.path = path;
  // The step first, so that a record on the disk always has a step to carry it out.
  return InstallStartupStep(m_stepProgram) && WriteStartupRecord(record);
}
