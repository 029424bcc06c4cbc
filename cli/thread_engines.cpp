/*
 * Adapts the two variant engines to the scan's verdicts, for repair or for detection alone, by
 * path or through an open descriptor. Variant A's functions share one engine per thread, while
 * detection of variant B builds a fresh engine for each call. An engine that cannot be allocated
 * gives VERDICT_UNREADABLE, so a file nobody checked is not reported as uninfected.
 */
#include "cli/thread_engines.h"

#include <cstdio>
#include <memory>
#include <new>

#include "cli/positioned_stream.h"
#include "engines/variant_a/variant_a_engine.h"
#include "engines/variant_b/variant_b_engine.h"

namespace {

// This thread's variant A engine, made at its first use; null when it could not be made.
CVariantAEngine* ThisThreadsVariantA() {
  // The initializer runs once per thread, so a failed allocation stays null and each later variant
  // A check on that thread answers VERDICT_UNREADABLE.
  thread_local std::unique_ptr<CVariantAEngine> engine(new (std::nothrow) CVariantAEngine());
  return engine.get();
}

ScanVerdict CleanFileAOnThisThread(CEngineFile& file) {
  CVariantAEngine* engine = ThisThreadsVariantA();
  if (engine == nullptr) return VERDICT_UNREADABLE;  // the file was not checked
  return CleanFileAWith(*engine, file);
}

ScanVerdict DetectFileA(CEngineFile& file) {
  CVariantAEngine* engine = ThisThreadsVariantA();
  bool found = false;
  if (engine == nullptr || !DetectFileAWith(*engine, file, &found)) return VERDICT_UNREADABLE;
  return found ? VERDICT_CLEAN_FAILED : VERDICT_NOT_INFECTED;
}

ScanVerdict CleanFileBOnThisThread(CEngineFile& file) { return CleanFileB(file); }

ScanVerdict DetectionVerdictB(VariantBResult detected) {
  if (detected == ERR_OPEN_FAILED) return VERDICT_UNREADABLE;
  return detected == VARIANT_B_FOUND ? VERDICT_CLEAN_FAILED : VERDICT_NOT_INFECTED;
}

ScanVerdict DetectFileB(CEngineFile& file) {
  std::unique_ptr<CVariantBEngine> engine(new (std::nothrow) CVariantBEngine(file));
  if (engine == nullptr) return VERDICT_UNREADABLE;
  return DetectionVerdictB(engine->Detect());
}

ScanVerdict DetectOpenFileA(int fd, const KnownExtent* known, size_t knownCount) {
  CVariantAEngine* engine = ThisThreadsVariantA();
  FILE* stream = OpenPositionedStream(fd, known, knownCount);
  if (engine == nullptr || stream == nullptr) {
    // The stream may have opened although the engine is missing, so this path has to close it too.
    if (stream != nullptr) std::fclose(stream);
    return VERDICT_UNREADABLE;
  }
  const bool found = engine->Detect(stream);
  std::fclose(stream);
  return found ? VERDICT_CLEAN_FAILED : VERDICT_NOT_INFECTED;
}

ScanVerdict DetectOpenFileB(int fd) {
  // No file object is needed here, as DetectIn is handed the open descriptor itself.
  std::unique_ptr<CVariantBEngine> engine(new (std::nothrow) CVariantBEngine(nullptr));
  if (engine == nullptr) return VERDICT_UNREADABLE;
  return DetectionVerdictB(engine->DetectIn(HandleFromFd(fd)));
}

}  // namespace

ScanEngines RepairingEngines() { return {CleanFileAOnThisThread, CleanFileBOnThisThread}; }

ScanEngines DetectingEngines() { return {DetectFileA, DetectFileB}; }

FileCheck DetectInOpenFile(int fd, const KnownExtent* known, size_t knownCount) {
  return CheckInOrder([&](VirusVariant variant) {
    return variant == VARIANT_B ? DetectOpenFileB(fd) : DetectOpenFileA(fd, known, knownCount);
  });
}

FileCheck DetectEveryVariantInOpenFile(int fd, const KnownExtent* known, size_t knownCount) {
  return {DetectOpenFileA(fd, known, knownCount), true, DetectOpenFileB(fd)};
}

FileCheck DetectEveryVariant(const char* path) {
  CPathEngineFile file(path);
  // Braced initializers run left to right, so variant A is done with the shared file object before
  // variant B starts on it.
  return {DetectFileA(file), true, DetectFileB(file)};
}
