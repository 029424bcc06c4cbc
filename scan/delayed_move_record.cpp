#include "scan/delayed_move_record.h"

// One delayed operation that replaces the file. A delayed deletion of the file followed by a
// delayed move of the copy would leave, if the second were refused, a deletion at the next
// start with nothing to take the program's place.
bool CDelayedMoveRecord::Record(const char* path, const char* copy) {
  if (!m_moveFileEx(copy, path, MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING)) {
    return false;
  }
  // The move counts once it is on the disk. When the flush fails, the move may still get
  // there later; the caller then removes the copy, and a delayed move whose source is gone
  // leaves the file as it is.
  return m_flushMoves();
}
