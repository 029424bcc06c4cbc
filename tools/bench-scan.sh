#!/usr/bin/env bash
# The whole-run benchmark under Wine: builds the Windows build in Release, then scans the same
# tree of 3000 files (copies of the prefix's PE files and small other files) with the main
# dialog and with a console program that runs the same walk and engines with no dialog, and
# prints both figures and the dialog's share of the run.
# Usage: bench-scan.sh [REPETITIONS]   (default 8; the first, cold one is dropped)
# QC_BENCH_BUILD names the build folder (default build/bench-win; its prefix is its own).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
reps=${1:-8}
build=${QC_BENCH_BUILD:-build/bench-win}
bash tools/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake >/dev/null
cmake --build "$build" -j "$(nproc)" --target scan_run_console_bench scan_run_dialog_bench >/dev/null
source tools/display.sh
ensure_display
prefix="$top/$build/wineprefix"
out=$(mktemp)
one=$(mktemp)
trap 'rm -f "$out" "$one"; tools/wine-run.sh "$prefix" --kill || true; [ -n "${QC_XVFB_PID:-}" ] && kill "$QC_XVFB_PID" 2>/dev/null || true' EXIT

# Each run restarts the shell, and the new shell inherits the program's output: the output goes
# to a file (a pipe would stay open as long as that shell runs), and the prefix's processes end
# after each program.
for program in scan_run_console_bench scan_run_dialog_bench; do
  echo "== $program"
  status=0
  tools/wine-run.sh "$prefix" "$build/bench/scan_run/$program.exe" "$reps" >"$one" || status=$?
  tools/wine-run.sh "$prefix" --kill || true
  tr -d '\r' <"$one" | tee -a "$out"
  if [ $status -ne 0 ]; then
    echo "$program failed (exit $status)" >&2
    exit $status
  fi
done

# (a - b) / a from the medians of the dialog (a) and the console program (b).
awk '
  $1 == "result" { for (i = 3; i <= NF; i++) { split($i, kv, "="); v[$2, kv[1]] = kv[2] } }
  function share(what,   a, b) {
    a = v["dialog_" what, "median_s"]; b = v["console_" what, "median_s"]
    if (a > 0) printf "dialog share (%s): %.1f%% (dialog %.3f s, console %.3f s)\n", what, 100 * (a - b) / a, a, b
  }
  END {
    print "== dialog share = (dialog - console) / dialog, medians; goal under 20%"
    share("walk"); share("whole")
  }' "$out"
