// What each verdict of one engine puts in the results list, and the run's closing message.
#include "scan/result_rows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(const char* text) { return text != nullptr ? text : "(none)"; }

TEST(ResultRows, EachVerdictGivesItsRowsAndCount) {
  // Columns: verdict, counts as a finding, goes to the cleaning at the next start, outcome
  // row, variant row after it.
  const struct {
    int verdict;
    bool counts, deferred;
    const char* outcome;
    bool variantRow;
  } cases[] = {
      {VERDICT_UNREADABLE, false, false, "unable to read file", false},
      {VERDICT_LOCKED, true, true, nullptr, false},
      {VERDICT_NOT_INFECTED, false, false, nullptr, false},
      {VERDICT_CLEANED, true, false, "cleaned", true},
      {VERDICT_CLEAN_FAILED, true, false, "unable to clean", true},
      // Values no engine gives are "not infected".
      {3, false, false, nullptr, false},
      {-3, false, false, nullptr, false},
      {-2147483647 - 1, false, false, nullptr, false},
  };
  for (const auto& c : cases) {
    const VerdictRows rows = RowsForVerdict(c.verdict);
    const std::string name = std::to_string(c.verdict) + " " + VerdictName(c.verdict);
    EXPECT_EQ(rows.counts, c.counts) << name;
    EXPECT_EQ(rows.deferred, c.deferred) << name;
    EXPECT_EQ(Text(rows.outcome), Text(c.outcome)) << name;
    EXPECT_EQ(rows.variantRow, c.variantRow) << name;
  }
}

TEST(ResultRows, VariantRowsAndClosingMessage) {
  EXPECT_STREQ(VariantRowText(VARIANT_A), "infected Win32.Quelder.A@mm");
  EXPECT_STREQ(VariantRowText(VARIANT_B), "infected Win32.Quelder.B@mm");
  // Columns: findings of the run, closing message.
  const struct {
    int findings;
    const char* text;
  } cases[] = {
      {0, "Win32.Quelder.A@mm was not found on selected path."},
      {1, "You need to restart your computer in order to complete the disinfection process."},
      {7, "You need to restart your computer in order to complete the disinfection process."},
  };
  for (const auto& c : cases) EXPECT_STREQ(ClosingMessageText(c.findings), c.text) << c.findings;
}

}  // namespace
