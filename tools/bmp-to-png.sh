#!/usr/bin/env sh
# Turns the tests' BMP screenshots into PNGs for a person to look at, and names each PNG.
# Usage: bmp-to-png.sh DIR            every .bmp in DIR;
#        bmp-to-png.sh DIR NAME.bmp   only these files of DIR.
# A screenshot that is not there (its test did not get as far) is passed over; one that cannot
# be converted fails the run.
set -u
dir=$1
shift
if [ $# -eq 0 ]; then
  set -- "$dir"/*.bmp
else
  for name in "$@"; do
    set -- "$@" "$dir/$name"
    shift
  done
fi
status=0
for f in "$@"; do
  [ -e "$f" ] || continue
  convert "$f" "${f%.bmp}.png" && rm "$f" && echo "screenshot: ${f%.bmp}.png" || status=1
done
exit $status
