// Repetitions of one timed run and their summary. The first repetition meets cold caches
// (the files' first reading, the engines' first use) and is left out of the summary.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// Seconds from a QueryPerformanceCounter reading to another.
inline double SecondsBetween(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

inline LARGE_INTEGER Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now;
}

struct Summary {
  int count = 0;
  double median = 0;
  double min = 0;
  double max = 0;
};

// The summary of every repetition but the first.
inline Summary Summarise(const std::vector<double>& seconds) {
  Summary s;
  if (seconds.size() < 2) return s;
  std::vector<double> kept(seconds.begin() + 1, seconds.end());
  std::sort(kept.begin(), kept.end());
  s.count = static_cast<int>(kept.size());
  const size_t mid = kept.size() / 2;
  s.median = kept.size() % 2 == 1 ? kept[mid] : (kept[mid - 1] + kept[mid]) / 2;
  s.min = kept.front();
  s.max = kept.back();
  return s;
}

// One line that tools/bench-scan.sh reads: name, median, spread, repetitions, files/s.
inline void PrintSummary(const char* name, const std::vector<double>& seconds, int files) {
  const Summary s = Summarise(seconds);
  std::printf("result %s median_s=%.4f min_s=%.4f max_s=%.4f reps=%d files_per_s=%.0f\n", name,
              s.median, s.min, s.max, s.count, s.median > 0 ? files / s.median : 0.0);
  std::fflush(stdout);
}

// Every repetition, the first (dropped) one marked.
inline void PrintRepetitions(const char* name, const std::vector<double>& seconds) {
  std::printf("reps %s", name);
  for (size_t i = 0; i < seconds.size(); ++i) std::printf(i == 0 ? " (%.4f)" : " %.4f", seconds[i]);
  std::printf("\n");
  std::fflush(stdout);
}

// The share of a run's time that `with` spends beyond `without`: (with - without) / with, from
// the medians. `without` ran in turns with `with`, so both met the same load.
inline void PrintShare(const char* name, const std::vector<double>& with,
                       const std::vector<double>& without, int files) {
  const Summary a = Summarise(with);
  const Summary b = Summarise(without);
  if (a.median <= 0 || b.median <= 0) return;
  std::printf("share %-34s %7.3f s %5.0f files/s, without %7.3f s %5.0f files/s: %5.1f%%\n", name,
              a.median, files / a.median, b.median, files / b.median,
              100 * (a.median - b.median) / a.median);
  std::fflush(stdout);
}

// A run's speed as a multiple of the header walk's (the floor): header median / run median,
// so 0.8 means the run takes 1.25 times as long. The two ran in turns.
inline void PrintSpeed(const char* name, const std::vector<double>& run,
                       const std::vector<double>& headerWalk) {
  const Summary a = Summarise(run);
  const Summary b = Summarise(headerWalk);
  if (a.median <= 0 || b.median <= 0) return;
  std::printf("speed %-34s %5.2fx the header walk (%.3f s against %.3f s)\n", name,
              b.median / a.median, a.median, b.median);
  std::fflush(stdout);
}
