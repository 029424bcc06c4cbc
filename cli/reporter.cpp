/*
 * Turns each scan event into one line, JSON or text by m_json, and passes it through WriteLine to
 * WriteTo, which takes m_lock, wipes the progress line and puts the new one. The line is formatted
 * before the lock is taken, so threads wait for each other only while writing. ShowProgress takes
 * the same lock and leaves the length of its text in m_progressShown, which tells the next writer
 * that there is something to wipe. The methods ending in Locked rely on their caller holding
 * m_lock.
 */
#include "cli/reporter.h"

#include <cinttypes>
#include <exception>
#include <nlohmann/json.hpp>

#include "cli/human_size.h"

namespace {

using json = nlohmann::ordered_json;

// Bytes that are not UTF-8 become U+FFFD, so that every line is valid JSON.
std::string JsonLine(const json& object) {
  // The -1 keeps the object on one line. Invalid UTF-8 does not throw with the replace handler;
  // another failure, such as an allocation, still yields a valid JSON object.
  try {
    return object.dump(-1, ' ', false, json::error_handler_t::replace);
  } catch (const std::exception&) {
    return "{\"type\":\"error\"}";
  }
}

// With no time elapsed the rate is 0 rather than infinity or NaN, which the JSON library would
// write as null.
double PerSecond(uint64_t count, double seconds) {
  return seconds > 0 ? static_cast<double>(count) / seconds : 0.0;
}

}  // namespace

std::string PrintablePath(const std::string& path) {
  std::string shown;
  shown.reserve(path.size());
  for (const char ch : path) {
    // Where char is signed, a byte from 0x80 up is negative and would pass the test below 0x20, so
    // UTF-8 names would come out escaped.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      // Backslash, x, two digits and the terminating NUL: a newline becomes \x0A.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    } else {
      shown += ch;
    }
  }
  return shown;
}

// As the JSON form of a path this may pass on bytes that are not UTF-8; JsonLine replaces them
// when it writes the object.
std::string SamePath(const std::string& path) { return path; }

const char* FindingStatusText(FindingStatus status) {
  switch (status) {
    case FINDING_FOUND:
      return "found";
    case FINDING_CLEANED:
      return "cleaned";
    case FINDING_UNABLE_TO_CLEAN:
      return "unable to clean";
    case FINDING_CLEAN_AT_STARTUP:
      return "will be cleaned at startup";
  }
  return "?";
}

CReporter::CReporter(FILE* out, FILE* err, bool json, PathForms forms, PutText put)
    : m_out(out), m_err(err), m_json(json), m_forms(forms), m_put(put) {}

void CReporter::Finding(const std::string& path, VirusVariant variant, FindingStatus status,
                        uint64_t names) {
  if (m_json) {
    // A list of pairs that each begin with a string becomes an object, and ordered_json writes the
    // keys in the order given here.
    json line = {{"type", "finding"},
                 {"path", m_forms.json(path)},
                 {"variant", VariantName(variant)},
                 {"status", FindingStatusText(status)}};
    if (names > 1) line["names"] = names;
    WriteLine(JsonLine(line));
  } else {
    const std::string shared =
        names > 1 ? " (one file with " + std::to_string(names) + " names)" : "";
    WriteLine(m_forms.text(path) + ": " + VariantName(variant) + " " + FindingStatusText(status) +
              shared);
  }
}

void CReporter::Unreadable(const std::string& path, const char* what) {
  if (m_json) {
    WriteLine(JsonLine({{"type", "unreadable"}, {"path", m_forms.json(path)}, {"kind", what}}));
  } else {
    WriteLine(m_forms.text(path) + ": unable to read " + what);
  }
}

void CReporter::Skipped(const std::string& path, const char* reason) {
  if (m_json) {
    WriteLine(JsonLine({{"type", "skipped"}, {"path", m_forms.json(path)}, {"reason", reason}}));
  } else {
    WriteLine(m_forms.text(path) + ": skipped (" + reason + ")");
  }
}

void CReporter::Summary(const ScanTotals& totals, const ScanSummary& summary) {
  // Loaded once, so that the count and the rate agree: 300 files in 1.5 s give 200 files/s.
  const uint64_t files = totals.files.load();
  const double rate = PerSecond(files, summary.elapsedSeconds);
  if (m_json) {
    // The null holds the place of bytes_read among the ordered keys and stays when the amount is
    // unknown; batched_reads is instead absent unless told.
    json line = {{"type", "summary"},
                 {"files", files},
                 {"file_bytes", totals.fileBytes.load()},
                 {"bytes_read", nullptr},
                 {"found",
                  {{VariantName(VARIANT_A), totals.foundA.load()},
                   {VariantName(VARIANT_B), totals.foundB.load()}}},
                 {"cleaned", totals.cleaned.load()},
                 {"cleaned_at_startup", totals.deferred.load()},
                 {"failed", totals.failed.load()},
                 {"unreadable", totals.unreadable.load()},
                 {"skipped", totals.skipped.load()},
                 {"in_use", totals.inUse.load()},
                 {"in_use_programs", totals.inUsePrograms.load()},
                 {"errors", totals.errors.load()},
                 {"elapsed_seconds", summary.elapsedSeconds},
                 {"files_per_second", rate},
                 {"interrupted", summary.interrupted},
                 {"exit_status", summary.exitStatus}};
    if (summary.bytesReadKnown) line["bytes_read"] = summary.bytesRead;
    if (summary.batchedReadsTold) line["batched_reads"] = summary.batchedReads;
    WriteLine(JsonLine(line));
    return;
  }
  const std::string read = summary.bytesReadKnown ? HumanSize(summary.bytesRead) : "unknown";
  // Only a system that replaces files in use at its next start has such findings.
  char deferred[64] = "";
  // The row carries its own newline, so an empty string leaves no blank line in the summary. At
  // its longest it takes 26 characters of label, 20 digits and the newline, within the 64 bytes.
  if (totals.deferred.load() > 0) {
    std::snprintf(deferred, sizeof deferred, "Cleaned at next start:    %" PRIu64 "\n",
                  totals.deferred.load());
  }
  // Only a system whose files other processes hold has such files.
  char inUse[96] = "";
  if (totals.inUse.load() > 0) {
    std::snprintf(inUse, sizeof inUse,
                  "In use, not examined:     %" PRIu64 " (%" PRIu64 " named as programs)\n",
                  totals.inUse.load(), totals.inUsePrograms.load());
  }
  char text[1024];
  // The last row has no newline because WriteTo adds it. The arguments must follow the order of
  // the rows, with the two optional rows passed as strings.
  std::snprintf(text, sizeof text,
                "----- quelder-scan summary%s -----\n"
                "Files examined:           %" PRIu64
                "\n"
                "Size of files examined:   %s\n"
                "Read from files:          %s\n"
                "%s found: %" PRIu64
                "\n"
                "%s found: %" PRIu64
                "\n"
                "Cleaned:                  %" PRIu64
                "\n"
                "%s"
                "Unable to clean:          %" PRIu64
                "\n"
                "Unreadable:               %" PRIu64
                "\n"
                "Skipped:                  %" PRIu64
                "\n"
                "%s"
                "Errors:                   %" PRIu64
                "\n"
                "Elapsed:                  %.3f s\n"
                "Files per second:         %.0f",
                summary.interrupted ? " (interrupted)" : "", files,
                HumanSize(totals.fileBytes.load()).c_str(), read.c_str(), VariantName(VARIANT_A),
                totals.foundA.load(), VariantName(VARIANT_B), totals.foundB.load(),
                totals.cleaned.load(), deferred, totals.failed.load(), totals.unreadable.load(),
                totals.skipped.load(), inUse, totals.errors.load(), summary.elapsedSeconds, rate);
  WriteLine(text);
}

// The text must fit on one terminal row and hold no newline, since the wipe goes back only to the
// start of the current row. Empty text leaves m_progressShown at 0.
void CReporter::ShowProgress(const std::string& text) {
  std::lock_guard<CLineLock> hold(m_lock);
  WipeProgressLocked();
  if (text.empty()) return;
  PutLocked(m_err, text, false);
  m_progressShown = text.size();
}

void CReporter::Error(const std::string& path, const std::string& message) {
  // The two lines are written under separate holds of the lock, so another thread's line may come
  // between them.
  WriteTo(m_err, "quelder-scan: " + m_forms.text(path) + ": " + message, false);
  if (m_json) {
    WriteLine(JsonLine({{"type", "error"}, {"path", m_forms.json(path)}, {"message", message}}));
  }
}

void CReporter::Note(const std::string& text) { WriteTo(m_err, "quelder-scan: " + text, false); }

// JSON lines are UTF-8 and text lines keep the platform's path encoding, so m_json also serves as
// the encoding flag.
void CReporter::WriteLine(const std::string& line) { WriteTo(m_out, line, m_json); }

void CReporter::WriteTo(FILE* stream, const std::string& line, bool utf8) {
  std::lock_guard<CLineLock> hold(m_lock);
  // Needed for m_out too, as both streams may show on one terminal. The progress line is not
  // redrawn here; it returns with the next ShowProgress.
  WipeProgressLocked();
  // Flushed whole: findings are few and a script may read them as they come.
  PutLocked(stream, line + "\n", utf8);
}

void CReporter::PutLocked(FILE* stream, const std::string& text, bool utf8) {
  if (m_put != nullptr) {
    m_put(stream, text, utf8);
  } else {
    std::fputs(text.c_str(), stream);
  }
  // The flush keeps the order across the two streams: a wipe on m_err is out before the line that
  // follows it on m_out.
  std::fflush(stream);
}

void CReporter::WipeProgressLocked() {
  // Without a progress line nothing is put, so a redirected standard error gets no control
  // characters from here.
  if (m_progressShown == 0) return;
#ifdef _WIN32
  // A Windows console before Windows 10 knows no escape sequences: blanks over the line.
  PutLocked(m_err, "\r" + std::string(m_progressShown, ' ') + "\r", false);
#else
  // The carriage return goes to the first column and the escape sequence erases from there to the
  // end of the row.
  PutLocked(m_err, "\r\033[K", false);
#endif
  m_progressShown = 0;
}
