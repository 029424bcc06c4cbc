#!/usr/bin/env bash
# Runs PROGRAM in PREFIX, a 64-bit Wine prefix of its own, whatever the width of the build:
# there a 32-bit program is shown SysWOW64 for System32, as on 64-bit Windows. Every Wine
# process of the prefix is ended when this returns.
# Usage: system_folder.sh PREFIX PROGRAM [ARGS...]
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
export QC_WINE_ARCH=win64
prefix=$1
trap '"$top/tools/wine-run.sh" "$prefix" --kill' EXIT
# The first start makes the prefix, which takes the longest.
timeout 400 "$top/tools/wine-run.sh" "$@"
