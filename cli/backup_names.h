// How --backup names a copy whose name is taken (by the backup of an earlier run, say): the
// first free one of "NAME.1", "NAME.2", ..., so that nothing there is ever overwritten and
// the copy is still made.
#pragma once

// The most backups of one name that a folder takes: a bound, so that a folder whose names
// are all taken ends the search.
constexpr unsigned kMostTakenBackupNames = 9999;
