#!/usr/bin/env bash
# What the other account (QC_PLANT_USER) does in planted_restart.sh: after Prepare, a copy
# planted beside two programs, as a link to a file outside and as a file of its own; just
# before the restart, that copy written again, and two folders swapped for links to folders
# elsewhere, one of them with a copy planted there too.
# Usage: planted_hook.sh prepared|restarting PREFIX
set -euo pipefail
stage=$1
drive=$2/drive_c
tree=$drive/qcplant
as() { runuser -u "$QC_PLANT_USER" -- "$@"; }

case $stage in
  prepared)
    # Folders a plain user may change, as the scanned tree's are; the other folder one where he
    # may make files but not touch those of others.
    chmod 0777 "$tree" "$tree/a" "$tree/b"
    chmod 1777 "$drive/qcplant-other"
    as ln -s "$drive/qcplant-outside/victim.bin" "$tree/a/locked.exe.tmp"
    as sh -c "umask 0; printf 'MZ the attacker' > '$tree/b/locked.exe.tmp'"
    ;;
  restarting)
    as sh -c "printf 'MZ the attacker, again' > '$tree/b/locked.exe.tmp'"
    as mv "$tree/c" "$tree/c.away"
    as ln -s "$drive/qcplant-other" "$tree/c"
    as sh -c "printf 'MZ the attacker, elsewhere' > '$drive/qcplant-other/locked.exe.tmp'"
    as mv "$tree/d" "$tree/d.away"
    as ln -s "$drive/qcplant-other2" "$tree/d"
    ;;
esac
