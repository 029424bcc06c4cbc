#!/usr/bin/env sh
# Maps a drive letter of a Wine prefix to a fresh, empty folder, or removes both again.
# Usage: wine-drive.sh map PREFIX LETTER DIR     (LETTER as "q:")
#        wine-drive.sh unmap PREFIX LETTER DIR
# A prefix is made by Wine itself (its first start lays out the drives), never by hand: a
# prefix with no drives yet is started once first.
set -u
action=$1
prefix=$2
link=$prefix/dosdevices/$3
dir=$4
case $action in
  map)
    [ -d "$prefix/dosdevices" ] || "$(dirname "$0")/wine-run.sh" "$prefix" cmd /c exit 0
    rm -rf "$dir" && mkdir -p "$dir" && chmod 777 "$dir" && ln -sfn "$dir" "$link"
    ;;
  unmap)
    rm -f "$link" && rm -rf "$dir"
    ;;
  *)
    echo "usage: wine-drive.sh map|unmap PREFIX LETTER DIR" >&2
    exit 2
    ;;
esac
