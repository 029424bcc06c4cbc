/*
 * Turns variants, finding counts and verdicts into fixed texts and row flags without keeping
 * state; the texts are constants, so callers must not free them.
 */
#include "scan/result_rows.h"

const char* VariantName(VirusVariant variant) {
  return variant == VARIANT_B ? "Win32.Quelder.B@mm" : "Win32.Quelder.A@mm";
}

const char* VariantRowText(VirusVariant variant) {
  return variant == VARIANT_B ? "infected Win32.Quelder.B@mm" : "infected Win32.Quelder.A@mm";
}

const char* ClosingMessageText(int findings) {
  return findings != 0 ? kClosingRestartNeeded : kClosingNotFound;
}

VerdictRows RowsForVerdict(int verdict) {
  switch (verdict) {
    case VERDICT_UNREADABLE:
      return {false, false, kStatusUnreadable, false};
    case VERDICT_LOCKED:
      // Counts as a finding but has no outcome text: CScanRun::Report schedules the deferred
      // cleaning and returns before adding rows.
      return {true, true, nullptr, false};
    case VERDICT_CLEANED:
      return {true, false, kStatusCleaned, true};
    case VERDICT_CLEAN_FAILED:
      return {true, false, kStatusCleanFailed, true};
    default:
      return {false, false, nullptr, false};
  }
}
