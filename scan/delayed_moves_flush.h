// Windows NT family: the delayed moves that replace files at the next start live in the
// registry, under the Session Manager's key, which the system writes to the disk when it
// pleases.
#pragma once

// Writes the registry hive that holds the delayed moves to the disk; false when it is not
// known to be there.
bool FlushDelayedMoves();
