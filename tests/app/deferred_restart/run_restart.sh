#!/usr/bin/env bash
# Proves the cleaning of locked files at the next start through a real restart of a Wine
# prefix: PROGRAM scans and records (Prepare, BeforeRestart), the prefix restarts as a
# computer would (every program ended, then wineboot -r), and PROGRAM checks what the
# start-up did (AfterRestart).
# Usage: run_restart.sh PREFIX PROGRAM [VERSION]; VERSION (e.g. win98) is the Windows version
# the prefix reports to PROGRAM. The prefix is this test's alone: the restart would disturb
# anything else running in it. Every Wine process of the prefix has ended when this returns.
# QC_RESTART_HOOK, when set, is a command run as "HOOK prepared PREFIX" after Prepare and as
# "HOOK restarting PREFIX" once every program has ended, just before the restart: what
# another account does to the files meanwhile.
set -uo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
wine_run="$top/tools/wine-run.sh"
# The same absolute path wine-run.sh makes of it; the prefix itself need not exist yet.
mkdir -p "$(dirname "$1")"
prefix=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
program=$2
version=${3:-}

# Waits until every Wine process of the prefix has ended. wineserver -w must run as the user
# Wine runs as, who owns the prefix once wine-run.sh has made it. What still runs after twenty
# seconds is ended.
wait_idle() {
  local owner
  owner=$(stat -c %U "$prefix" 2>/dev/null) || return 0  # no prefix, no Wine
  local as_user=()
  if [ "$(id -u)" -eq 0 ] && [ "$owner" != root ]; then
    as_user=(runuser -u "$owner" --)
  fi
  if ! "${as_user[@]}" env WINEPREFIX="$prefix" timeout 20 wineserver -w; then
    echo "run_restart: Wine still running after twenty seconds; ending it" >&2
    "$wine_run" "$prefix" --kill
    "${as_user[@]}" env WINEPREFIX="$prefix" timeout 20 wineserver -w
  fi
}
# Also on an early exit, so that no Wine process keeps the caller's output open.
trap wait_idle EXIT

# SECONDS COMMAND...: COMMAND under Wine in the prefix. The limits keep the whole script,
# waits included, well inside the test's own time limit, so that it always reaches its end.
in_prefix() {
  local seconds=$1
  shift
  timeout "$seconds" "$wine_run" "$prefix" "$@"
}

run_phase() {
  echo "== $1"
  in_prefix "$2" "$program" --gtest_brief=1 --gtest_filter="$1"
}

# The first use of the prefix also makes it, which takes the longest.
if [ -n "$version" ]; then
  in_prefix 150 reg add "HKCU\\Software\\Wine\\AppDefaults\\$(basename "$program")" \
    /v Version /d "$version" /f >/dev/null || exit 1
fi

status=0
run_phase 'Prepare.*' 150 || exit 1
hook() { [ -z "${QC_RESTART_HOOK:-}" ] || "$QC_RESTART_HOOK" "$1" "$prefix"; }
hook prepared || exit 1
run_phase '*BeforeRestart*' 150 || status=1
# A restart ends every program first: the holders let go with the program's end, and a
# shell that the dialog's scan started again would otherwise run on. The restart carries out
# whatever was recorded, so it runs even after a failure, leaving nothing pending.
"$wine_run" "$prefix" --kill
wait_idle
hook restarting || status=1
echo "== wineboot -r"
in_prefix 60 wineboot -r || status=1
wait_idle
run_phase '*AfterRestart*' 150 || status=1
exit $status
