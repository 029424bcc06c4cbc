#!/usr/bin/env bash
# The link races: another Unix account (made here, removed at the end) swaps folders and files
# of a tree for links to the same names outside it, by rename and by exchange, while
# race_scans.exe scans the tree again and again with quelder-scan.exe and the dialog's run
# under Wine, which runs as qcwine. The tree and the folders in it may be changed by the other
# account, as a plain user may change a folder that an administrator's scan walks; the
# outside folder and every file in both belong to qcwine, which the other account cannot
# write. Skipped (77) where it cannot be set up: not root, or no qcwine.
# Usage: run_races.sh PREFIX RACE_SCANS SCANNER WORK RUNS RACER_SOURCE
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
wine_run="$top/tools/wine-run.sh"
prefix=$1
race_scans=$2
scanner=$3
work=$4
runs=$5
source=$6

source "$(dirname "$0")/other_account.sh"
make_other_account qcrace "$work"
racer=
cleanup() {
  touch "$work/control/stop" 2>/dev/null
  [ -n "$racer" ] && wait "$racer"
  remove_other_account
}
trap cleanup EXIT
compiler=$(command -v cc || command -v clang) || { echo "run_races: no C compiler"; exit 1; }

rm -rf "$work"
mkdir -p "$work/tree" "$work/outside" "$work/control"
chown qcwine: "$work/tree" "$work/outside"
chmod 0777 "$work/tree" "$work/control"
chmod 0755 "$work" "$work/outside"
"$compiler" -O2 -o "$work/racer" "$source" || exit 1
chmod 0755 "$work/racer"

runuser -u "$other_account" -- "$work/racer" "$work/control" "$work/tree" "$work/outside" &
racer=$!

wine_path() { echo "Z:$1" | tr / '\\'; }
timeout 1500 "$wine_run" "$prefix" "$race_scans" "$(wine_path "$work/tree")" \
  "$(wine_path "$work/outside")" "$(wine_path "$work/control")" "$runs" "$(wine_path "$scanner")"
status=$?
touch "$work/control/stop"
wait "$racer"
racer=
echo "run_races: the other account's swaps: $(cat "$work/control/counts" 2>/dev/null)"
exit $status
