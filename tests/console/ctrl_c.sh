#!/usr/bin/env bash
# Ctrl-C typed at the terminal that quelder-scan.exe runs in stops it between files: exit
# status 130, an interrupted summary, every file either repaired in full or not touched, and
# a line for each repair made. The progress line goes to that terminal (standard error), never
# into the redirected output. The terminal is a pseudo-terminal of script(1); Wine's console
# turns the ^C typed there into the console's Ctrl-C event.
# Usage: ctrl_c.sh PREFIX FOLDER, FOLDER holding quelder-scan.exe and plant_samples.exe.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
wine_run="$top/tools/wine-run.sh"
prefix=$1
folder=$2
files=1000
out=$(mktemp)
terminal=$(mktemp)
trap 'rm -f "$out" "$terminal"' EXIT
chmod 644 "$out"

timeout 150 "$wine_run" "$prefix" cmd /c exit 0 || exit 1  # makes the prefix on first use
rm -rf "$prefix/drive_c/qcstop"
"$wine_run" "$prefix" cmd /c mkdir 'C:\qcstop' || exit 1
timeout 120 "$wine_run" "$prefix" "$folder/plant_samples.exe" plant 'C:\qcstop' $files || exit 1

# Types ^C once the first repair is reported, then keeps the terminal open until the summary.
type_ctrl_c() {
  local i
  for ((i = 0; i < 600; i++)); do
    grep -q '"status":"cleaned"' "$out" && break
    sleep 0.05
  done
  printf '\003'
  for ((i = 0; i < 600; i++)); do
    grep -q '"type":"summary"' "$out" && break
    sleep 0.1
  done
}
type_ctrl_c | timeout 120 script -qefc \
  "'$wine_run' '$prefix' '$folder/quelder-scan.exe' --json 'C:\\qcstop' >'$out'" "$terminal" \
  >/dev/null
status=$?
failed=0
[ $status -eq 130 ] || { echo "ctrl_c: exit status $status, not 130"; failed=1; }
grep -q '"interrupted":true' "$out" || { echo "ctrl_c: no interrupted summary"; failed=1; }
counts=$("$wine_run" "$prefix" "$folder/plant_samples.exe" check 'C:\qcstop' $files | tr -d '\r') ||
  { echo "ctrl_c: a file half repaired, or none left: $counts"; failed=1; }
echo "ctrl_c: $counts"
repaired=$(echo "$counts" | awk '{ print $2 }')
lines=$(grep -c '"status":"cleaned"' "$out")
[ "$lines" -eq $((2 * ${repaired:-0})) ] ||
  { echo "ctrl_c: $lines repair lines for $repaired files repaired of both variants"; failed=1; }
# What the terminal showed, without the console's cursor sequences (which stand for blanks
# too, so that blanks do not count).
sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g' "$terminal" | tr -d '\r ' | grep -q 'filesof.*found,' ||
  { echo "ctrl_c: no progress line on the terminal"; failed=1; }
! grep -q 'files/s' "$out" || { echo "ctrl_c: the progress line in the output"; failed=1; }
tail -n 1 "$out"
exit $failed
