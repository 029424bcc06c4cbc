/*
 * Formats a byte count for people by dividing it by 1024 until a unit fits, then choosing the
 * decimals to suit.
 */
#include "cli/human_size.h"

#include <cinttypes>
#include <cstdio>

std::string HumanSize(uint64_t bytes) {
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  char text[32];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%" PRIu64 " bytes", bytes);
    return text;
  }
  double value = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  // What would print as "1024 KiB" is shown as the next unit, "1.00 MiB".
  while (value >= 1023.5 && unit + 1 < sizeof kUnits / sizeof kUnits[0]) {
    value /= 1024;
    ++unit;
  }
  // The limits sit where rounding would add a digit: 10235 bytes are 9.9951 KiB and print as "10.0
  // KiB", not "10.00 KiB".
  const char* format = value < 9.995 ? "%.2f %s" : value < 99.95 ? "%.1f %s" : "%.0f %s";
  std::snprintf(text, sizeof text, format, value, kUnits[unit]);
  return text;
}
