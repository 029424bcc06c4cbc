// Repair rounds over scripted engines: how many checks a file gets and what is reported.
#include "cli/repair_rounds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One engine's verdicts, one a call; the last one repeats.
struct Script {
  std::vector<ScanVerdict> verdicts;
  size_t calls = 0;
  ScanVerdict Next() {
    const ScanVerdict v = verdicts[calls < verdicts.size() ? calls : verdicts.size() - 1];
    ++calls;
    return v;
  }
};

Script g_repairA, g_repairB, g_detectA, g_detectB;

ScanVerdict RepairA(CEngineFile&) { return g_repairA.Next(); }
ScanVerdict RepairB(CEngineFile&) { return g_repairB.Next(); }
ScanVerdict DetectA(CEngineFile&) { return g_detectA.Next(); }
ScanVerdict DetectB(CEngineFile&) { return g_detectB.Next(); }

std::string Shown(const std::vector<FileFinding>& findings) {
  std::string text;
  for (const FileFinding& f : findings) {
    text += std::string(f.variant == VARIANT_A ? "A " : "B ") + FindingStatusText(f.status) + "; ";
  }
  return text;
}

constexpr ScanVerdict kClean = VERDICT_NOT_INFECTED;
constexpr ScanVerdict kCleaned = VERDICT_CLEANED;
constexpr ScanVerdict kFailed = VERDICT_CLEAN_FAILED;
constexpr ScanVerdict kLocked = VERDICT_LOCKED;
constexpr ScanVerdict kUnreadable = VERDICT_UNREADABLE;

TEST(RepairRounds, RepairUntilARoundFindsOrRepairsNothingWithinTheBound) {
  // Columns: the repairing engines' verdicts for A and for B, call by call (B is not called
  // in a check whose A verdict was cleaned or failed), what the check after the last round
  // finds, the findings reported, whether the file ends unreadable, and the repairing checks
  // made. Only a file still being repaired when the rounds run out gets that last check.
  const struct {
    const char* name;
    std::vector<ScanVerdict> a, b, detectA;
    const char* findings;
    bool unreadable;
    size_t checks;
  } cases[] = {
      {"clean", {kClean}, {kClean}, {kClean}, "", false, 1},
      {"variant A", {kCleaned, kClean}, {kClean}, {kClean}, "A cleaned; ", false, 2},
      {"variant B", {kClean}, {kCleaned, kClean}, {kClean}, "B cleaned; ", false, 2},
      {"both: A first, then B, then nothing",
       {kCleaned, kClean},
       {kCleaned, kClean},
       {kClean},
       "A cleaned; B cleaned; ",
       false,
       3},
      {"repair fails", {kFailed}, {kClean}, {kClean}, "A unable to clean; ", false, 1},
      {"A locked, B repaired: A told once",
       {kLocked},
       {kCleaned, kClean},
       {kClean},
       "B cleaned; A unable to clean; ",
       false,
       2},
      {"unreadable after a repair",
       {kCleaned, kUnreadable},
       {kUnreadable},
       {kClean},
       "A cleaned; ",
       true,
       2},
      {"repaired again and again, then still found",
       {kCleaned},
       {kClean},
       {kFailed},
       "A cleaned; A cleaned; A cleaned; A cleaned; A unable to clean; ",
       false,
       4},
      {"repaired again and again, then clean",
       {kCleaned},
       {kClean},
       {kClean},
       "A cleaned; A cleaned; A cleaned; A cleaned; ",
       false,
       4},
  };
  for (const auto& c : cases) {
    g_repairA = {c.a, 0};
    g_repairB = {c.b, 0};
    g_detectA = {c.detectA, 0};
    g_detectB = {{kClean}, 0};
    FileOutcome outcome;
    RepairInRounds("file.exe", {RepairA, RepairB}, {DetectA, DetectB}, &outcome);
    EXPECT_EQ(Shown(outcome.findings), c.findings) << c.name;
    EXPECT_EQ(outcome.kind == FileOutcome::kUnreadable, c.unreadable) << c.name;
    EXPECT_EQ(g_repairA.calls, c.checks) << c.name;
    const bool roundsRanOut = g_repairA.calls == kMostRepairRounds && g_repairA.Next() == kCleaned;
    EXPECT_EQ(g_detectA.calls, roundsRanOut ? 1u : 0u) << c.name;
  }
}

}  // namespace
