// The engine drivers the scanner hands to CheckFile. Every worker thread has engine objects
// of its own: variant A's engine lives once per thread (not the process-wide one of the
// Windows tool), and variant B's driver makes its engine for each call.
#pragma once

#include <cstddef>

#include "cli/file_start.h"
#include "scan/file_check.h"

// Detect and repair in place, as the engines' file drivers do.
ScanEngines RepairingEngines();

// Detection only, through a descriptor of a regular file that the caller has open for reading
// and keeps: both engines read the file through it, in the order of CheckFile, and nothing
// about the file is changed; what lies in `known` (bytes of the file read already) they take
// from there. Findings as DetectingEngines gives them.
FileCheck DetectInOpenFile(int fd, const KnownExtent* known, size_t knownCount);

// Detection of both variants, whatever the first finds: for reporting only, where every
// variant a file carries is to be told. Through a descriptor as DetectInOpenFile, or by path
// through the engines' own opens.
FileCheck DetectEveryVariantInOpenFile(int fd, const KnownExtent* known, size_t knownCount);
FileCheck DetectEveryVariant(const char* path);

// Detection only: every file is opened read-only and nothing about it is changed. A variant
// found gives VERDICT_CLEAN_FAILED ("infected, not repaired"), which ends the check after
// variant A exactly as a finding of the repairing engines does.
ScanEngines DetectingEngines();
