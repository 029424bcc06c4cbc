#!/usr/bin/env bash
# Runs a Windows program under Wine in the given prefix, creating the prefix on first use.
# Usage: wine-run.sh PREFIX PROGRAM [ARGS...]; exits with the program's exit code.
#        wine-run.sh PREFIX --kill      ends the prefix's Wine processes.
#
# Run as root, Wine lets every file be written whatever its read-only attribute says; so
# when root calls this, Wine runs as the unprivileged user qcwine (made by install-deps.sh),
# which also keeps the tests away from anything that user cannot write.
# QC_WINE_AS_CALLER=1 keeps the caller's user (to reach the caller's own X display), and
# QC_WINE_UNMANAGED=0 lets a window manager place and focus the windows (Wine still draws
# their frames).
#
# Every prefix gets Wine's own fonts in C:\windows\Fonts: without them each font the dialogs
# ask for falls back to a substitute that draws wider than it measures, and the frame's
# glyphs (close box, system menu) come out as letters.
#
# QC_WINE_ARCH gives the prefix's width: win32 (the default; Debian's 32-bit Wine) or win64
# (64-bit Wine, which runs 64-bit programs and, where the machine starts 32-bit programs, 32-bit
# ones in WoW64). A Windows build's tests get the build's width from CTest. An existing prefix
# of the other width is refused, not reused. QC_NO_32BIT=1 (tools/machine-bits.sh) refuses every
# 32-bit start, as a machine that starts no 32-bit program does.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
prefix=$1; shift
mkdir -p "$(dirname "$prefix")"
prefix=$(cd "$(dirname "$prefix")" && pwd)/$(basename "$prefix")

arch=${QC_WINE_ARCH:-win32}
case $arch in
  # Debian's wine script starts the 32-bit loader whenever it is installed.
  win32) wine=wine ;;
  win64) wine=/usr/lib/wine/wine64 ;;
  *) echo "wine-run: QC_WINE_ARCH is \"$arch\", not win32 or win64" >&2; exit 2 ;;
esac
if [ "${1:-}" != --kill ] && [ -f "$prefix/system.reg" ] &&
  ! grep -q "^#arch=$arch\$" "$prefix/system.reg"; then
  echo "wine-run: $prefix is not a $arch prefix; remove it or set QC_WINE_ARCH" >&2
  exit 2
fi
if [ "${QC_NO_32BIT:-0}" = 1 ] && [ "${1:-}" != --kill ]; then
  if [ $arch = win32 ] || { [ -f "${1:-}" ] && file -b "$1" | grep -q '^PE32 '; }; then
    echo "wine-run: not started: $(bash "$top/tools/machine-bits.sh")" >&2
    exit 126
  fi
fi

as_user=()
home=${HOME:-/tmp}
if [ "$(id -u)" -eq 0 ] && [ "${QC_WINE_AS_CALLER:-0}" != 1 ] && id qcwine >/dev/null 2>&1; then
  as_user=(runuser -u qcwine --)
fi
# A checkout the Wine user cannot reach (a folder only root may enter): Wine runs as the
# caller, and says so to the programs, whose read-only checks then cannot hold.
if [ ${#as_user[@]} -gt 0 ] && [ -f "${1:-}" ] && ! "${as_user[@]}" test -r "$1"; then
  echo "wine-run: $1 is not readable by qcwine; running Wine as $(id -un)" >&2
  as_user=()
  export QC_WINE_AS_ROOT=1
fi
if [ ${#as_user[@]} -gt 0 ]; then
  home="$prefix.home"
  mkdir -p "$prefix" "$home"
  [ "$(stat -c %U "$prefix")" = qcwine ] || chown -R qcwine: "$prefix" "$home"
elif [ "$(id -u)" -eq 0 ] && [ -d "$prefix" ] && [ "$(stat -c %u "$prefix")" != 0 ]; then
  chown -R root: "$prefix"  # Wine refuses a prefix that another user owns
fi

run() {
  "${as_user[@]}" env HOME="$home" WINEPREFIX="$prefix" WINEARCH="$arch" \
    WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}" \
    DISPLAY="${DISPLAY:-}" "$@"
}

wine_fonts=/usr/share/wine/fonts

if [ "${1:-}" = --kill ]; then
  [ -d "$prefix" ] && run wineserver -k 2>/dev/null
  exit 0
fi

(
  flock 9
  if [ ! -f "$prefix/system.reg" ]; then
    echo "wine-run: making the Wine prefix $prefix (the first start takes a while)" >&2
    # No Mono or Gecko installers: the prefix comes up without any download or dialog.
    run "$wine" wineboot -i >/dev/null 2>&1 || true
    run wineserver -w
  fi
  if [ ! -f "$prefix/.qc-fonts" ]; then
    if [ -d "$wine_fonts" ]; then
      "${as_user[@]}" mkdir -p "$prefix/drive_c/windows/Fonts"
      "${as_user[@]}" cp "$wine_fonts"/* "$prefix/drive_c/windows/Fonts/"
      "${as_user[@]}" touch "$prefix/.qc-fonts"
    else
      echo "wine-run: no Wine fonts in $wine_fonts (package fonts-wine); text will be clipped" >&2
    fi
  fi
  # Unmanaged windows (the default) get their caption, close box and system menu from Wine,
  # on any display; a window manager neither frames them nor takes their system menu, and
  # without one Wine does not wait about two seconds for it at every show and hide of a
  # window. Managed ones are placed and focused by the window manager, framed by Wine.
  windows=unmanaged
  [ "${QC_WINE_UNMANAGED:-1}" = 0 ] && windows=managed
  if [ "$(cat "$prefix/.qc-windows" 2>/dev/null)" != "$windows" ]; then
    managed=N
    [ $windows = managed ] && managed=Y
    run "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d $managed /f >/dev/null 2>&1 || true
    run "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1 || true
    run wineserver -w
    echo "$windows" | "${as_user[@]}" tee "$prefix/.qc-windows" >/dev/null
  fi
) 9>"$prefix.lock"
status=0
run "$wine" "$@" || status=$?
# The loader itself could not start: say why, not only that it failed.
if [ $status -eq 126 ] || [ $status -eq 127 ]; then
  if why=$(bash "$top/tools/machine-bits.sh" "$arch"); then :; else
    echo "wine-run: $wine did not start: $why" >&2
  fi
fi
exit $status
