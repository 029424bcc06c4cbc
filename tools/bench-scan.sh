#!/usr/bin/env bash
# The whole-run benchmark under Wine: builds the Windows build in Release, then scans a tree of
# 3000 files (copies of the prefix's PE files and small other files) with the main dialog and,
# in turns with it, with the same walk and engines and no dialog, with the console program
# quelder-scan.exe, and walks it once more with a plain loop that only opens each file and
# reads its PE headers (FindFirstFileA, CreateFileA, the DOS header, the PE headers, the
# section table, the entry window); prints the figures, the dialog's share of the run beyond
# the one without it and beyond the header walk, and the console program's and the dialog's
# speed as a multiple of the header walk's.
# Usage: bench-scan.sh [REPETITIONS] [--profile]   (default 8; the first, cold one is dropped)
# --profile also runs the dialog with parts of the status line's work cut away, and the console
# program with parts of it put back (and with both engines opening every file), to show what
# each part costs (see the two programs).
# QC_BENCH_BUILD names the build folder (default build/bench-win; its prefix is its own).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
reps=8
profile=0
for arg in "$@"; do
  case $arg in
    --profile) profile=1 ;;
    *) reps=$arg ;;
  esac
done
build=${QC_BENCH_BUILD:-build/bench-win}
bash tools/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake >/dev/null
cmake --build "$build" -j "$(nproc)" --target scan_run_console_bench scan_run_dialog_bench \
  quelder-scan >/dev/null
scanner="Z:$(echo "$top/$build/cli/windows/quelder-scan.exe" | tr / '\\')"
source tools/display.sh
ensure_display
prefix="$top/$build/wineprefix"
out=$(mktemp)
one=$(mktemp)
trap 'rm -f "$out" "$one"; tools/wine-run.sh "$prefix" --kill || true; [ -n "${QC_XVFB_PID:-}" ] && kill "$QC_XVFB_PID" 2>/dev/null || true' EXIT

# Each run restarts the shell, and the new shell inherits the program's output: the output goes
# to a file (a pipe would stay open as long as that shell runs), and the prefix's processes end
# after each program.
bench() {
  echo "== $*"
  local status=0
  tools/wine-run.sh "$prefix" "$build/bench/scan_run/$1.exe" "${@:2}" >"$one" || status=$?
  tools/wine-run.sh "$prefix" --kill || true
  tr -d '\r' <"$one" | tee -a "$out"
  if [ $status -ne 0 ]; then
    echo "$1 failed (exit $status)" >&2
    exit $status
  fi
}
# The dialog's program runs the console run in turns with the dialog's, so the share comes from
# one program under one load.
bench scan_run_dialog_bench "$reps" full "$scanner"
if [ $profile -eq 1 ]; then
  for cut in deferred-paint text-only ignored; do
    bench scan_run_dialog_bench "$reps" "$cut"
  done
  for add in sent-status painted-status painted-throttled two-opens; do
    bench scan_run_console_bench "$reps" "$add"
  done
fi

echo "== share = (with - without) / with, medians of runs taken in turns; goal for the dialog: under 20%"
grep -E '^(share|start) ' "$out"
echo "== speed = header walk / run, medians of runs taken in turns; goal for quelder-scan.exe: 0.8x"
grep -E '^speed ' "$out"
