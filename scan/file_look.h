// One look at a file through one open: whether it can be a program at all and, when it can,
// whether either engine's detection finds its variant, both engines reading through that
// open. Most files are clean, and for them the engines' own opens (one each) are most of the
// cost of a check; the engines' drivers run only where the look finds something.
#pragma once

#include <cstdint>

#include "platform/engine_file.h"

struct FileLook {
  bool opened = false;   // false: the file could not be opened or read; nothing below holds
  uint64_t size = 0;     // the file's length
  bool program = false;  // it starts with a DOS header that either engine would take
  bool foundA = false;
  bool examinedB = false;  // false when variant A was found and every variant was not asked
  bool foundB = false;
};

// Opens the file as the variant B engine's detection does (reading, sharing only reading; so
// where this open succeeds, both engines' reading opens would), reads its DOS header and,
// when it may be a program, lets variant A's detection (the process's engine) and then
// variant B's read it. With `everyVariant` variant B looks even after variant A found its
// body. False, with nothing looked at, when the open or a read of the file fails, or the path
// is longer than the engines take: the engines' drivers then give their own verdicts.
bool LookAtFile(CEngineFile& file, bool everyVariant, FileLook* look);
bool LookAtFile(const char* path, bool everyVariant, FileLook* look);

// True when one look finds neither variant in an opened file: both engines' drivers would
// give "not infected", so a check needs neither of them.
bool IsSurelyClean(CEngineFile& file);
bool IsSurelyClean(const char* path);
