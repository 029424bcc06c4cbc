#!/usr/bin/env bash
# Copies planted beside programs in use, and folders swapped between the scan and the next
# start, by another Unix account (made here, removed at the end) while the NT family's scan and
# its step of the next start run as qcwine. The phases are run_restart.sh's, with this folder's
# planted_hook.sh between them. Skipped (77) where the account cannot be made.
# Usage: planted_restart.sh PREFIX PROGRAM
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
prefix=$1
program=$2

source "$here/other_account.sh"
make_other_account qcplant "$prefix"
trap remove_other_account EXIT
# What an earlier run left, removed from this side: the folders hold links, which a removal
# from inside Wine would follow.
rm -rf "$prefix/drive_c/qcplant" "$prefix/drive_c/qcplant-"*
QC_PLANT_USER=$other_account QC_RESTART_HOOK="$here/planted_hook.sh" \
  bash "$top/tests/app/deferred_restart/run_restart.sh" "$prefix" "$program"
status=$?
rm -rf "$prefix/drive_c/qcplant" "$prefix/drive_c/qcplant-"*
exit $status
