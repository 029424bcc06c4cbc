#!/usr/bin/env bash
# Installs what the builds and tests need from Debian's packages, and nothing else.
# Idempotent: does nothing when everything is there already.
set -euo pipefail

packages=(
  cmake make g++ clang libclang-rt-14-dev clang-format
  googletest libbenchmark-dev
  libcli11-dev nlohmann-json3-dev liburing-dev
  dpkg-dev file lintian
  g++-mingw-w64-i686 mingw-w64-i686-dev
  wine wine32:i386 fonts-wine
  xvfb xauth x11-utils x11-apps imagemagick
)

need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps: missing packages (${missing[*]}); run as root" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    echo "install-deps: installing ${missing[*]}"
    apt-get install -y -qq "${missing[@]}" >/dev/null
  fi
fi

# Wine, run as root, ignores the read-only attribute; the Windows tests run as this user.
if [ "$(id -u)" -eq 0 ] && ! id qcwine >/dev/null 2>&1; then
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin qcwine
fi
