#include "scan/deferred_clean.h"

#include "platform/win32_api.h"
#include "scan/result_rows.h"
#include "scan/temp_name.h"

namespace {

constexpr int kMostVariants = 2;

bool NameExists(const char* name) { return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

void RemoveOwnCopy(const char* copy) {
  const DWORD attributes = GetFileAttributesA(copy);
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  // The copy took the original's read-only attribute, which would refuse the deletion.
  SetFileAttributesA(
      copy, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                             FILE_ATTRIBUTE_SYSTEM));
  DeleteFileA(copy);
}

bool CDeferredCleaner::RepairCopyAndRecord(const char* path, const char* copy,
                                           const VirusVariant* tried, int count, bool* passed) {
  // A copy of an earlier run under this name is replaced.
  if (!CopyFileA(path, copy, FALSE)) {
    // Whatever stands under the name is not a copy of ours; it goes only as a plain file would.
    DeleteFileA(copy);
    for (int i = 0; i < count; ++i) passed[i] = false;
    return false;
  }
  bool all = true;
  for (int i = 0; i < count; ++i) {
    passed[i] = m_engines.Clean(tried[i], copy) == VERDICT_CLEANED;
    all = all && passed[i];
  }
  // A cleaned copy is on the disk, all of it: the engines flush the whole file before they
  // say so. Only then is the replacement recorded, so that no record reaching the disk ahead
  // of the copy puts a torn copy in the program's place at the next start.
  if (all && m_record != nullptr && m_record->Record(path, copy)) return true;
  RemoveOwnCopy(copy);
  if (all) {
    for (int i = 0; i < count; ++i) passed[i] = false;  // repaired, but nothing recorded
  }
  return false;
}

int CDeferredCleaner::Schedule(const char* path, const VirusVariant* variants, int count) {
  if (count > kMostVariants) count = kMostVariants;
  bool cleaned[kMostVariants] = {};
  bool recorded = false;

  char copy[kTempNameSize];
  if (count > 0 && CopyNameFor(path, copy, NameExists)) {
    VirusVariant tried[kMostVariants];
    int tryCount = 0;
    for (int i = 0; i < count; ++i) tried[tryCount++] = variants[i];
    // Each round drops at least one variant, so this ends after `count` rounds at most.
    while (tryCount > 0 && !recorded) {
      bool passed[kMostVariants] = {};
      recorded = RepairCopyAndRecord(path, copy, tried, tryCount, passed);
      if (recorded) {
        for (int i = 0; i < tryCount; ++i) {
          for (int j = 0; j < count; ++j) {
            if (variants[j] == tried[i]) cleaned[j] = true;
          }
        }
        break;
      }
      int kept = 0;
      for (int i = 0; i < tryCount; ++i) {
        if (passed[i]) tried[kept++] = tried[i];
      }
      tryCount = kept;
    }
  }

  for (int i = 0; i < count; ++i) {
    m_view.AddRow(path, cleaned[i] ? kStatusCleanAtStartup : kStatusCleanFailed);
    m_view.AddRow(path, VariantRowText(variants[i]));
  }
  return recorded ? 1 : 0;
}
