#!/usr/bin/env sh
# Checks the PE header of a Windows program as objdump prints it: the operating-system and
# subsystem versions it asks for are 4.0, the oldest that Windows 95 and NT 4.0 load, and it
# carries no build time (so that two builds of the same sources are the same bytes).
# Usage: pe-header.sh OBJDUMP PROGRAM
set -u
header=$(TZ=UTC "$1" -p "$2") || exit 2
status=0
for field in MajorOSystemVersion:4 MinorOSystemVersion:0 MajorSubsystemVersion:4 \
             MinorSubsystemVersion:0; do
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
exit $status
