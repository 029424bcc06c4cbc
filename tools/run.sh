#!/usr/bin/env bash
# Runs the tool: installs what is missing, builds the Windows build that this machine's Wine can
# start and opens the main dialog under Wine, in the build's own prefix: the 32-bit program, the
# shipped one, where the machine starts 32-bit programs, else the 64-bit one. On the user's
# display the tool stays open for the user; without one it runs on a virtual display, and this
# script saves a screenshot of the dialog, says where, and closes the tool.
# Usage: run.sh [--demo]
#   --demo  also plays a user: writes a folder of inert samples into the prefix, picks it in
#           the tool's folder browser, scans it, and screenshots the dialog with its rows.
# QC_BUILD_DIR and QC_RUN_PREFIX choose another build folder and prefix (default build/win and
# build/run-prefix for the 32-bit build, build/win64 and build/run-prefix-64 for the 64-bit
# one). QC_NO_32BIT=1 runs the 64-bit build, as on a machine that starts no 32-bit program.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
demo=0
case "${1:-}" in
  --demo) demo=1 ;;
  "") ;;
  *) echo "usage: tools/run.sh [--demo]" >&2; exit 2 ;;
esac
bash tools/install-deps.sh || exit 1

# The build this machine's Wine can start, and why not the other.
if no32=$(bash tools/machine-bits.sh win32); then
  width=i686 arch=win32 build=${QC_BUILD_DIR:-build/win}
  prefix=${QC_RUN_PREFIX:-$top/build/run-prefix}
elif no64=$(bash tools/machine-bits.sh win64); then
  width=x86_64 arch=win64 build=${QC_BUILD_DIR:-build/win64}
  prefix=${QC_RUN_PREFIX:-$top/build/run-prefix-64}
  echo "== $no32: running the 64-bit build"
else
  echo "run: Wine cannot start the tool here: $no32; $no64" >&2
  exit 1
fi
export QC_WINE_ARCH=$arch

echo "== building the Windows build ($width)"
mkdir -p "$build"
targets=(QuelderClean)
[ $demo -eq 1 ] && targets+=(qc_demo_user)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-$width.cmake" >"$build/run-configure.log" 2>&1 ||
  { cat "$build/run-configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >"$build/run-build.log" 2>&1 ||
  { tail -n 60 "$build/run-build.log"; exit 1; }

virtual=1
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then virtual=0; fi
source tools/display.sh
ensure_display || exit 1

# A prefix of its own, not the tests', and Wine as the caller so that it can reach the
# caller's display. Its windows are unmanaged: Wine draws their caption, close box and
# system menu itself, with or without a window manager.
export QC_WINE_AS_CALLER=1
# Wine's own warnings go to a log, not to the terminal.
wine_log="$top/build/run-wine.log"
echo "== starting the tool (display $DISPLAY); Wine's messages go to $wine_log"
if [ ! -f "$prefix/system.reg" ]; then
  echo "== first start: making the Wine prefix $prefix (this takes a while)"
fi
tools/wine-run.sh "$prefix" "$build/app/QuelderClean.exe" 2>"$wine_log" &
tool=$!

# The dialog's X window carries its caption; empty when there is none.
caption="Quelder Detection & Clean"
dialog_window() {
  xwininfo -root -tree 2>/dev/null | grep -F "\"$caption\"" | awk 'NR==1 {print $1}'
}

# Ends the tool and the prefix's own helper processes (its desktop window), which would
# otherwise outlive a virtual display.
close_tool() {
  kill $tool 2>/dev/null
  wait $tool 2>/dev/null
  tools/wine-run.sh "$prefix" --kill || true
}

# What Wine said of its own failure to start: its loader not starting, a prefix refused, an
# error of its own ("err:").
wine_cause() {
  grep -E '^wine-run:|Exec format error|^[0-9a-f]*:err:|^wine: ' "$wine_log" 2>/dev/null |
    grep -v '^wine-run: making the Wine prefix' | tr -d '\r' | tail -n 3
}

fail() {
  echo "run: $*" >&2
  local cause
  cause=$(wine_cause)
  [ -z "$cause" ] || printf 'run: Wine said:\n%s\n' "$cause" >&2
  close_tool
  exit 1
}

# Creating the prefix the first time takes a while.
window=
deadline=$((SECONDS + 600))
while [ $SECONDS -lt $deadline ]; do
  window=$(dialog_window)
  [ -n "$window" ] && break
  kill -0 $tool 2>/dev/null || break
  sleep 0.1
done
if [ -z "$window" ]; then
  kill -0 $tool 2>/dev/null || fail "the main dialog did not appear: Wine ended first"
  fail "the main dialog did not appear"
fi
sleep 1  # let the dialog paint

name=main-dialog
if [ $demo -eq 1 ]; then
  # The samples lie in the prefix's own drive C:, never in a folder of the user's.
  echo "== demo: scanning a folder of inert samples, C:\\quelder-demo"
  # The demo's user ends with an error when a step fails, when the tool is gone after its
  # scan, or when no rows could be read.
  timeout 300 tools/wine-run.sh "$prefix" "$build/tests/app/as_user/qc_demo_user.exe" \
    'C:\quelder-demo' 2>>"$wine_log" || {
    grep '^demo:' "$wine_log" | tr -d '\r' >&2
    fail "the demo did not complete (messages in $wine_log)"
  }
  name=demo-scan
  sleep 1  # let the list repaint after the closing message
  # The window may have changed while the shell restarted: look for it again.
  window=$(dialog_window)
  kill -0 $tool 2>/dev/null && [ -n "$window" ] || fail "the tool is gone after its scan"
fi

# A window that vanishes while it is captured can keep import waiting for good: a time limit.
mkdir -p build/screenshots
shot="$top/build/screenshots/$name-$(date +%Y%m%d-%H%M%S).png"
timeout 60 import -window "$window" "$shot" 2>/dev/null && [ -s "$shot" ] ||
  fail "no screenshot of the dialog could be taken"
# The picture counts only when the tool was still there once it had been taken.
kill -0 $tool 2>/dev/null && xwininfo -id "$window" >/dev/null 2>&1 ||
  fail "the tool was gone when its screenshot was taken"
size=$(xwininfo -id "$window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
echo "screenshot of the ${name/-/ } (window $window, $size): $shot"

if [ $virtual -eq 1 ]; then
  # Nobody can see a virtual display: close the tool.
  close_tool
  echo "== done (virtual display; the tool was closed)"
else
  echo "== the tool is open on your display; close it (Exit) to end"
  wait $tool
fi
exit 0
