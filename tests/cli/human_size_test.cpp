/*
 * Checks how a byte count is turned into text for people, mostly at the points where the unit or
 * the number of decimals changes.
 */
#include "cli/human_size.h"

#include <gtest/gtest.h>

namespace {

// For example, 10235 / 1024 = 9.995, which rounds up to 10.00 and so drops a decimal: "10.0 KiB".
TEST(HumanSize, BytesThenPowersOf1024WithThreeDigits) {
  // Columns: the size in bytes, how it is shown.
  const struct {
    uint64_t bytes;
    const char* shown;
  } cases[] = {
      {0, "0 bytes"},
      {1023, "1023 bytes"},
      {1024, "1.00 KiB"},
      {1536, "1.50 KiB"},
      {10 * 1024 - 6, "9.99 KiB"},
      {10 * 1024 - 5, "10.0 KiB"},
      {1023 * 1024, "1023 KiB"},
      {1024 * 1024 - 1, "1.00 MiB"},  // never "1024 KiB"
      {1900000000, "1.77 GiB"},
      {uint64_t{5} << 40, "5.00 TiB"},
      {UINT64_MAX, "16.0 EiB"},
  };
  for (const auto& c : cases) EXPECT_EQ(HumanSize(c.bytes), c.shown) << c.bytes;
}

}  // namespace
