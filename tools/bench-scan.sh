#!/usr/bin/env bash
# The whole-run benchmark under Wine: builds the Windows build in Release, then scans the same
# tree of 3000 files (copies of the prefix's PE files and small other files) with the main
# dialog and with a console program that runs the same walk and engines with no dialog, and
# prints both figures and the dialog's share of the run.
# Usage: bench-scan.sh [REPETITIONS] [--profile]   (default 8; the first, cold one is dropped)
# --profile also runs the dialog with parts of the status line's work cut away, and the console
# program with parts of it put back, to show what each part costs (see the two programs).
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
bench scan_run_console_bench "$reps"
bench scan_run_dialog_bench "$reps"
if [ $profile -eq 1 ]; then
  for cut in deferred-paint text-only ignored; do
    bench scan_run_dialog_bench "$reps" "$cut"
  done
  for add in sent-status painted-status painted-throttled; do
    bench scan_run_console_bench "$reps" "$add"
  done
fi

# (a - b) / a from the medians of a dialog run (a) and the console program (b); the cuts of
# --profile are set against the console program in the same way.
awk '
  $1 == "result" {
    if (!(($2) in seen)) { seen[$2] = 1; order[++n] = $2 }
    for (i = 3; i <= NF; i++) { split($i, kv, "="); v[$2, kv[1]] = kv[2] }
  }
  function share(run, what,   a, b) {
    a = v[run "_" what, "median_s"]; b = v["console_" what, "median_s"]
    if (a > 0 && b > 0)
      printf "%-28s %-5s %7.3f s %6s files/s  console %7.3f s %6s files/s  share %5.1f%%\n",
             run, what, a, v[run "_" what, "files_per_s"], b, v["console_" what, "files_per_s"],
             100 * (a - b) / a
  }
  END {
    print "== dialog share = (dialog - console) / dialog, medians; goal under 20%"
    for (i = 1; i <= n; i++) {
      split(order[i], part, "_")
      if (part[1] != "console" && part[2] != "start") share(part[1], part[2])
    }
    for (i = 1; i <= n; i++) {
      split(order[i], part, "_")
      if (part[2] == "start")
        printf "%-28s Scan disabled to \"Scan files\" (thread start, shell restart): %.3f s\n",
               part[1], v[order[i], "median_s"]
    }
  }' "$out"
