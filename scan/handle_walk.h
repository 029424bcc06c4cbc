// The walk on the NT family (Windows build): each folder is held open while it is walked,
// listed through its handle, and each entry opened relative to it without following a link,
// so that no folder or file renamed, swapped or linked while the walk runs leads it outside
// the chosen folder. The same order, names and callbacks as the walk by paths.
#pragma once

#include <atomic>

#include "scan/directory_walk.h"

// `path`: the folder, without a trailing separator (a drive root as "C:"). False when the
// system has no calls to walk so (the 95/98/Me family), and nothing was walked.
bool WalkThroughHandles(const char* path, const std::atomic<int>& stop, CWalkVisitor& visitor);
