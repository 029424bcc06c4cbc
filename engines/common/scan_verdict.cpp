/*
 * Maps a verdict number to its enumerator's spelling as a string literal, which callers must not
 * free; unlisted numbers share one fallback.
 */
#include "engines/common/scan_verdict.h"

const char* VerdictName(int verdict) {
  switch (verdict) {
    case VERDICT_UNREADABLE:
      return "VERDICT_UNREADABLE";
    case VERDICT_LOCKED:
      return "VERDICT_LOCKED";
    case VERDICT_NOT_INFECTED:
      return "VERDICT_NOT_INFECTED";
    case VERDICT_CLEANED:
      return "VERDICT_CLEANED";
    case VERDICT_CLEAN_FAILED:
      return "VERDICT_CLEAN_FAILED";
    default:
      return "VERDICT_(unknown)";
  }
}
