#include "scan/deferred_clean.h"

#include "scan/result_rows.h"

namespace {

constexpr int kMostVariants = 2;

}  // namespace

bool CDeferredCleaner::RepairCopyAndRecord(CEngineFile& file, const VirusVariant* tried, int count,
                                           bool* passed) {
  for (int i = 0; i < count; ++i) passed[i] = false;
  if (m_record == nullptr) return false;
  std::unique_ptr<CRepairCopy> copy = m_record->NewCopy(file);
  if (!copy) return false;
  bool all = true;
  for (int i = 0; i < count; ++i) {
    passed[i] = m_engines.Clean(tried[i], *copy) == VERDICT_CLEANED;
    all = all && passed[i];
  }
  // A cleaned copy is on the disk, all of it: the engines flush the whole file before they
  // say so. Only then is the cleaning recorded, so that no record reaching the disk ahead
  // of the copy puts a torn copy in the program's place at the next start.
  if (all && m_record->Record(file, *copy)) {
    copy->Keep();
    return true;
  }
  if (all) {
    for (int i = 0; i < count; ++i) passed[i] = false;  // repaired, but nothing recorded
  }
  return false;
}

int CDeferredCleaner::Schedule(CEngineFile& file, const VirusVariant* variants, int count) {
  if (count > kMostVariants) count = kMostVariants;
  bool cleaned[kMostVariants] = {};
  bool recorded = false;

  VirusVariant tried[kMostVariants];
  int tryCount = 0;
  for (int i = 0; i < count; ++i) tried[tryCount++] = variants[i];
  // Each round drops at least one variant, so this ends after `count` rounds at most. A copy
  // that cannot be made at all ends it at once: every variant failed.
  while (tryCount > 0 && !recorded) {
    bool passed[kMostVariants] = {};
    recorded = RepairCopyAndRecord(file, tried, tryCount, passed);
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

  for (int i = 0; i < count; ++i) {
    m_view.AddRow(file.Path(), cleaned[i] ? kStatusCleanAtStartup : kStatusCleanFailed);
    m_view.AddRow(file.Path(), VariantRowText(variants[i]));
  }
  return recorded ? 1 : 0;
}
