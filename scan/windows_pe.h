// Whether the running system is Windows PE, the rescue system booted from a stick or a disc.
// Its registry lives in memory and is gone when it stops, so nothing recorded there is carried
// out at the next start.
#pragma once

// True when the system is Windows PE (it has the MiniNT key under the system's Control key).
bool RunsFromWindowsPe();
