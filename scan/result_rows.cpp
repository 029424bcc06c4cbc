#include "scan/result_rows.h"

const char* VariantRowText(VirusVariant variant) {
  return variant == VARIANT_B ? "infected Win32.Quelder.B@mm" : "infected Win32.Quelder.A@mm";
}

const char* ClosingMessageText(int findings) {
  return findings != 0 ? CLOSING_RESTART_NEEDED : CLOSING_NOT_FOUND;
}

VerdictRows RowsForVerdict(int verdict) {
  switch (verdict) {
    case VERDICT_UNREADABLE:
      return {false, false, STATUS_UNREADABLE, false};
    case VERDICT_LOCKED:
      return {true, true, nullptr, false};
    case VERDICT_CLEANED:
      return {true, false, STATUS_CLEANED, true};
    case VERDICT_CLEAN_FAILED:
      return {true, false, STATUS_CLEAN_FAILED, true};
    default:
      return {false, false, nullptr, false};
  }
}
