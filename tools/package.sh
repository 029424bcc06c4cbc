#!/usr/bin/env bash
# Builds the Debian package of quelder-scan: a native Release build without the sanitizers,
# with Debian's own build flags (dpkg-buildflags: hardening, reproducible paths), then
# cpack -G DEB. The package is left in build/package/.
#   bash tools/package.sh           builds the package and prints its path
#   bash tools/package.sh --check   also checks it: lintian reports no error, and the program
#                                   runs from the package unpacked into a scratch root
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
check=0
[ "${1:-}" = --check ] && check=1
bash tools/install-deps.sh
build=build/package

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
# cpack installs without building the whole tree first: only the scanner is packaged.
cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DQC_SANITIZE=OFF -DQC_FUZZ=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  "-DCMAKE_C_FLAGS=$(dpkg-buildflags --get CFLAGS) $cppflags" \
  "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $cppflags" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build $build -j "$(nproc)" --target quelder-scan quelder-scan-docs >$build/build.log 2>&1 ||
  { tail -n 40 $build/build.log; exit 1; }
rm -f $build/quelder-scan_*.deb
(cd $build && cpack -G DEB >cpack.log 2>&1) || { tail -n 40 $build/cpack.log; exit 1; }
deb=$(ls $build/quelder-scan_*.deb)
echo "package: $deb"
[ $check -eq 1 ] || exit 0

echo "lintian:"
lintian --fail-on error --display-info "$deb" || { echo "package: lintian reports an error" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg -x "$deb" "$scratch"
version=$(dpkg-deb -f "$deb" Version)
shown=$("$scratch/usr/bin/quelder-scan" --version)
[ "$shown" = "quelder-scan $version" ] || { echo "package: --version says '$shown'" >&2; exit 1; }
[ -f "$scratch/usr/share/man/man1/quelder-scan.1.gz" ] || { echo "package: no man page" >&2; exit 1; }
echo "package: $shown runs from the unpacked package; depends: $(dpkg-deb -f "$deb" Depends)"
