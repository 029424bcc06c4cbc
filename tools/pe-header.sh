#!/usr/bin/env sh
# Checks the PE header of a Windows program as objdump prints it: the operating-system and
# subsystem versions it asks for are VERSION (by default 4.0, the oldest that Windows 95 and
# NT 4.0 load; 5.2 for a 64-bit program, whose oldest Windows is XP x64), it carries no build
# time (so that two builds of the same sources are the same bytes), and no symbols or debug
# sections (a shipped program has no use for them; they doubled its size).
# Usage: pe-header.sh OBJDUMP PROGRAM [VERSION]
set -u
header=$(TZ=UTC "$1" -p "$2") || exit 2
version=${3:-4.0}
major=${version%%.*}
minor=${version#*.}
status=0
for field in MajorOSystemVersion:$major MinorOSystemVersion:$minor \
             MajorSubsystemVersion:$major MinorSubsystemVersion:$minor; do
  name=${field%%:*}
  want=${field#*:}
  have=$(echo "$header" | awk -v n="$name" '$1 == n { print $2 }')
  if [ "$have" != "$want" ]; then
    echo "$name is ${have:-missing}, not $want"
    status=1
  fi
done
stamp=$(echo "$header" | awk '$1 == "Time/Date" { $1 = ""; print }')
case $stamp in
  *1970*) ;;
  *) echo "the header carries a build time:$stamp"; status=1 ;;
esac
if ! TZ=UTC "$1" -t "$2" | grep -q '^no symbols$'; then
  echo "the program carries a symbol table"
  status=1
fi
debug=$("$1" -h "$2" | awk '$2 ~ /^\.debug/ { print $2 }' | tr '\n' ' ')
if [ -n "$debug" ]; then
  echo "the program carries debug sections: $debug"
  status=1
fi
exit $status
