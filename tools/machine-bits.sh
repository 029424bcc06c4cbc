#!/usr/bin/env bash
# Finds out whether this machine's Wine starts the programs of one width, by starting Wine's
# own loader for it. Some machines start no 32-bit program at all (their kernel runs 64-bit
# user code only), and 32-bit Wine is such a program.
# Usage: machine-bits.sh [win32|win64]   (default win32)
#   Prints nothing and exits 0 when Wine starts; prints why not and exits 1 otherwise.
# QC_NO_32BIT=1 makes the answer for win32 what a machine that starts no 32-bit program
# gives, so that the path of such a machine can be tried on any other (tools/test.sh, run.sh).
set -u
arch=${1:-win32}
case $arch in
  win32) loader=/usr/lib/wine/wine; width=32 ;;
  win64) loader=/usr/lib/wine/wine64; width=64 ;;
  *) echo "usage: machine-bits.sh [win32|win64]" >&2; exit 2 ;;
esac
if [ $arch = win32 ] && [ "${QC_NO_32BIT:-0}" = 1 ]; then
  echo "QC_NO_32BIT=1 treats this machine as one that starts no 32-bit program"
  exit 1
fi
if [ ! -e "$loader" ]; then
  echo "$width-bit Wine is not installed ($loader)"
  exit 1
fi
if ! said=$("$loader" --version 2>&1 </dev/null); then
  # The shell's or the loader's last words: "cannot execute binary file: Exec format error".
  cause=$(printf '%s\n' "$said" | tail -n 1 | sed 's/.*: //')
  if [ "$cause" = "Exec format error" ]; then
    echo "this machine starts no $width-bit program ($cause)"
  else
    echo "$width-bit Wine does not start here (${cause:-no message})"
  fi
  exit 1
fi
exit 0
