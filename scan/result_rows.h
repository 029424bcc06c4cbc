// The texts of the results list and the status line, and which rows a verdict gives.
#pragma once

#include "engines/common/scan_verdict.h"

constexpr char kStatusUnreadable[] = "unable to read file";
constexpr char kStatusCleaned[] = "cleaned";
constexpr char kStatusCleanFailed[] = "unable to clean";
constexpr char kStatusCleanAtStartup[] = "will be cleaned at startup";

constexpr char kStatusLineScanning[] = "Scan files";
constexpr char kStatusLineComplete[] = "System scan complete";

constexpr char kClosingCaption[] = "Information";
constexpr char kClosingRestartNeeded[] =
    "You need to restart your computer in order to complete the disinfection process.";
constexpr char kClosingNotFound[] = "Win32.Quelder.A@mm was not found on selected path.";

// "Win32.Quelder.A@mm" or "Win32.Quelder.B@mm".
const char* VariantName(VirusVariant variant);

// "infected Win32.Quelder.A@mm" or "infected Win32.Quelder.B@mm".
const char* VariantRowText(VirusVariant variant);

// The closing message of a run with this many findings.
const char* ClosingMessageText(int findings);

// What one engine's verdict adds to the results.
struct VerdictRows {
  bool counts;          // a finding
  bool deferred;        // infected but locked: the repaired copy replaces it at the next start
  const char* outcome;  // the outcome row's status, or null for none
  bool variantRow;      // the outcome row is followed by the variant row
};

// Unknown verdicts are treated as "not infected": no row, no count.
VerdictRows RowsForVerdict(int verdict);
