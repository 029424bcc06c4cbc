#!/usr/bin/env bash
# Runs the demo as a new user would (tools/run.sh --demo, in a new prefix, on a virtual
# display of its own, within a time limit) and checks what it shows: the rows of the three
# infected samples, each cleaned, and a screenshot of the dialog with those rows, taken while
# the tool was still running (run.sh fails otherwise).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
# run.sh runs the build that this machine's Wine can start (QC_NO_32BIT=1: the 64-bit one);
# each width has a prefix and a log of its own.
width=
bash tools/machine-bits.sh win32 >/dev/null || width=-64
prefix=$top/build/demo-prefix$width
log=$top/build/demo-check$width.log
rm -rf "$prefix" "$prefix.home" "$prefix.lock"
# Without a display of the caller's, run.sh takes a virtual one and closes the tool at the end.
# The demo's user is a Windows program: its lines end in CR LF.
env -u DISPLAY QC_RUN_PREFIX="$prefix" timeout 600 bash tools/run.sh --demo 2>&1 | tr -d '\r' >"$log"
status=${PIPESTATUS[0]}
cat "$log"
fail() {
  echo "demo-check: $*" >&2
  exit 1
}
[ $status -eq 0 ] || fail "run.sh --demo ended with status $status"

# Rows as the demo prints them: two spaces, the path, blanks, the status.
for sample in variant-a.exe variant-b.exe both-variants.exe; do
  grep -qE "^  C:\\\\quelder-demo\\\\$sample +cleaned$" "$log" || fail "no row \"cleaned\" for $sample"
  grep -qE "^  C:\\\\quelder-demo\\\\$sample +infected Win32\.Quelder\.[AB]@mm$" "$log" ||
    fail "no variant row for $sample"
done
for sample in clean.exe not-an-image.txt; do
  if grep -qF "quelder-demo\\$sample " "$log"; then fail "a row for $sample, which is clean"; fi
done

# The screenshot: the dialog's own window, its caption on top, and text in its list.
line=$(grep -E '^screenshot of the demo scan \(window [^,]+, [0-9]+x[0-9]+\): ' "$log") ||
  fail "run.sh named no screenshot"
shot=${line##*: }
window_size=$(sed -E 's/.*, ([0-9]+x[0-9]+)\): .*/\1/' <<<"$line")
[ -s "$shot" ] || fail "no screenshot at $shot"
shot_size=$(identify -format '%wx%h' "$shot")
[ "$shot_size" = "$window_size" ] || fail "the screenshot is $shot_size, the dialog $window_size"
w=${shot_size%x*}
h=${shot_size#*x}
# Mean colour of a strip of the caption, left of its buttons: the active caption is blue.
read -r r g b < <(convert "$shot" -crop "$((w / 3))x$((h / 30))+$((w / 20))+$((h / 100))" +repage \
  -scale '1x1!' -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:)
[ "$b" -gt $((r + 40)) ] && [ "$b" -gt "$g" ] ||
  fail "the screenshot's top is not the dialog's caption (mean colour $r,$g,$b)"
# The list's first rows, below its header: dark pixels are the rows' text.
dark=$(convert "$shot" -crop "$((w * 60 / 100))x$((h * 20 / 100))+$((w * 4 / 100))+$((h * 69 / 100))" \
  +repage -colorspace gray -threshold 50% -negate -format '%[fx:int(mean*w*h+0.5)]' info:)
[ "$dark" -ge 150 ] || fail "the dialog's list shows no rows in the screenshot ($dark dark pixels)"
echo "demo-check: rows and screenshot as expected ($shot: $shot_size, $dark dark pixels of row text)"
