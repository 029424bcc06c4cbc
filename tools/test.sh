#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the native and the Windows build,
# runs both test suites (the Windows one under Wine on a virtual display when there is none).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash tools/install-deps.sh || exit 1
jobs=$(nproc)
status=0

echo "== formatting"
bash tools/format.sh --check || status=1

echo "== native build (clang, ASan + UBSan)"
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null || exit 1
cmake --build build/native -j "$jobs" >build/native-build.log 2>&1 || { tail -n 60 build/native-build.log; exit 1; }
(cd build/native && ctest -j "$jobs" --output-on-failure) || status=1

echo "== Windows build (mingw-w64 i686, tests under Wine)"
cmake -S . -B build/win -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake >/dev/null || exit 1
cmake --build build/win -j "$jobs" >build/win-build.log 2>&1 || { tail -n 60 build/win-build.log; exit 1; }
source tools/display.sh
ensure_display
(cd build/win && ctest -j "$jobs" --output-on-failure) || status=1
tools/wine-run.sh "$top/build/win/wineprefix" --kill || true

echo "== reproducible release (two builds of the shipped program at different paths)"
bash tools/release.sh --verify || status=1

if [ $status -eq 0 ]; then echo "== all tests passed"; else echo "== some tests FAILED"; fi
exit $status
