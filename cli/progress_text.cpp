#include "cli/progress_text.h"

#include <cinttypes>
#include <cstdio>

#include "cli/human_size.h"

std::string ProgressText(const ScanTotals& totals, double seconds, const char* read,
                         std::string folder, size_t width) {
  const uint64_t files = totals.files.load();
  std::string readPart;
  if (read != nullptr) readPart = std::string(read) + " read, ";
  char counts[200];
  std::snprintf(counts, sizeof counts,
                "%" PRIu64 " files of %s, %s%.0f files/s, %" PRIu64 " found, ", files,
                HumanSize(totals.fileBytes.load()).c_str(), readPart.c_str(),
                seconds > 0 ? static_cast<double>(files) / seconds : 0.0, totals.Findings());
  for (char& c : folder) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  // One line, never wrapped: the folder loses its start when it does not fit.
  std::string text = counts;
  const size_t room = width > 1 ? width - 1 : 0;
  if (text.size() >= room) return text.substr(0, room);
  const size_t left = room - text.size();
  // Room for no more than "..." leaves the folder out (cutting it there would reach before
  // its start).
  if (left <= 3) return text;
  if (folder.size() > left) folder = "..." + folder.substr(folder.size() - left + 3);
  return text + folder;
}
