#!/usr/bin/env sh
# Turns the tests' BMP screenshots into PNGs for a person to look at, and names each PNG.
# Usage: bmp-to-png.sh DIR NAME.bmp...
# Each named screenshot must be there: one that is missing (its test did not get as far as
# taking it) or cannot be converted fails the run, so that no screenshot test passes without
# a picture.
set -u
dir=$1
shift
if [ $# -eq 0 ]; then
  echo "usage: bmp-to-png.sh DIR NAME.bmp..." >&2
  exit 2
fi
status=0
for name in "$@"; do
  f=$dir/$name
  if [ ! -s "$f" ]; then
    echo "no screenshot $f: its test did not take it" >&2
    status=1
    continue
  fi
  convert "$f" "${f%.bmp}.png" && rm "$f" && echo "screenshot: ${f%.bmp}.png" || status=1
done
exit $status
