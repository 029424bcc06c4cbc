#include "scan/startup_step.h"

#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/file_system_redirection.h"
#include "platform/nt/nt_engine_file.h"
#include "platform/nt/nt_folder.h"
#include "platform/nt/nt_handle.h"
#include "scan/file_check.h"
#include "scan/result_rows.h"
#include "scan/startup_files.h"
#include "scan/startup_records.h"
#include "scan/startup_service.h"

namespace {

void AppendToLog(const std::string& line) {
  const std::string log = StartupLogPath();
  if (log.empty()) return;
  HANDLE file = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  SetFilePointer(file, 0, nullptr, FILE_END);
  const std::string text = line + "\r\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  FlushFileBuffers(file);
  CloseHandle(file);
}

void Say(const StartupRecord& record, const std::string& text) {
  AppendToLog(StartupLine(record.path, text));
}

// One recorded file: examined and repaired in rounds. False when the record is to stay (the
// file is still in use).
bool CleanRecorded(const StartupRecord& record) {
  std::unique_ptr<CNtFolder> folder;
  if (CNtFolder::OpenPath(record.folder, &folder) != CNtFolder::kOpened) {
    Say(record, "not cleaned at startup: its folder is gone");
    return true;
  }
  CNtEngineFile file(*folder, record.name, record.identity, record.path);
  FileIdentity identity;
  if (!file.Confirm(&identity)) {
    Say(record, file.Refused() ? "not cleaned at startup: it is not the file the scan found"
                               : "not cleaned at startup: it is gone");
    return true;
  }
  ScanEngines engines = RealEngines();
  engines.isSurelyClean = nullptr;
  bool any = false;
  for (int round = 0; round < kMostRepairRounds; ++round) {
    const FileCheck check = CheckFile(file, engines);
    bool repaired = false;
    bool inUse = false;
    const VirusVariant variants[] = {VARIANT_A, VARIANT_B};
    const ScanVerdict verdicts[] = {check.verdictA, check.verdictB};
    for (int i = 0; i < 2; ++i) {
      if (i == 1 && !check.examinedB) continue;
      switch (verdicts[i]) {
        case VERDICT_CLEANED:
          Say(record, std::string(VariantName(variants[i])) + " cleaned at startup");
          repaired = any = true;
          break;
        case VERDICT_CLEAN_FAILED:
          Say(record, std::string(VariantName(variants[i])) + " unable to clean at startup");
          any = true;
          break;
        case VERDICT_LOCKED:
          inUse = true;
          break;
        case VERDICT_UNREADABLE:
          Say(record, file.Refused() ? "not cleaned at startup: it is not the file the scan found"
                                     : "not cleaned at startup: unable to read file");
          return true;
        default:
          break;
      }
    }
    if (inUse) {
      Say(record, "still in use: it is cleaned at the next start");
      return false;
    }
    if (!repaired) break;
  }
  if (!any) Say(record, "no longer infected");
  return true;
}

}  // namespace

std::string StartupLine(const std::string& path, const std::string& text) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char stamp[32];
  wsprintfA(stamp, "%04u-%02u-%02u %02u:%02u:%02u ", now.wYear, now.wMonth, now.wDay, now.wHour,
            now.wMinute, now.wSecond);
  return stamp + path + ": " + text;
}

void CleanRecordedFiles() {
  // One step at a time: the service and an administrator's run would repair the same files.
  CNtHandle once(CreateMutexA(nullptr, FALSE, "QuelderCleanStartupStep"));
  if (once.valid()) WaitForSingleObject(once.get(), INFINITE);
  {
    // The files as the scan named them, also where a 32-bit program would be shown others
    // (SysWOW64 for System32 on 64-bit Windows): the scan walked with redirection off too.
    const CFileSystemRedirectionOff namedFiles;
    for (const StartupRecord& record : ReadStartupRecords()) {
      if (CleanRecorded(record)) RemoveStartupRecord(record.identity);
    }
  }
  if (ReadStartupRecords().empty()) RemoveStartupStep();
  if (once.valid()) ReleaseMutex(once.get());
}

int RunStartupStep() {
  if (!RunAsStartupService(CleanRecordedFiles)) CleanRecordedFiles();
  return 0;
}

bool IsStartupStepCommandLine(const char* commandLine) {
  if (commandLine == nullptr) return false;
  // Past the program's name, quoted or not.
  const char* rest = commandLine;
  if (*rest == '"') {
    rest = std::strchr(rest + 1, '"');
    if (rest == nullptr) return false;
    ++rest;
  } else {
    while (*rest != '\0' && *rest != ' ' && *rest != '\t') ++rest;
  }
  while (*rest == ' ' || *rest == '\t') ++rest;
  const size_t length = std::strlen(kStartupStepArgument);
  if (std::strncmp(rest, kStartupStepArgument, length) != 0) return false;
  rest += length;
  while (*rest == ' ' || *rest == '\t') ++rest;
  return *rest == '\0';
}
