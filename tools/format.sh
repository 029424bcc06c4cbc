#!/usr/bin/env bash
# Formats every C++ source git knows with the tree's .clang-format.
# Usage: format.sh           rewrites the files in place;
#        format.sh --check   changes nothing, lists the files that are not formatted and
#                            fails when there are any.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" != --check ]; then
  clang-format -i "${files[@]}"
  exit $?
fi
# One run over all files; each complaint starts with "FILE:LINE:COLUMN: error:".
if ! report=$(clang-format --dry-run -Werror "${files[@]}" 2>&1); then
  echo "format: not formatted (run bash tools/format.sh):" >&2
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/  \1/p' <<<"$report" | sort -u >&2
  exit 1
fi
