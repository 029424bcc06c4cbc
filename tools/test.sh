#!/usr/bin/env bash
# Runs every test: installs what is missing, builds the native build and the Windows builds
# (32-bit and 64-bit), runs their test suites (the Windows ones under Wine, on a virtual
# display when there is none).
# QC_NO_32BIT=1 runs it as on a machine that starts no 32-bit program (tools/machine-bits.sh).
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

# Every test of tests/cli, with the scanner and the tests built with ThreadSanitizer; the
# scanner's threads stay in one descriptor table (the sanitizer models descriptors per
# process), and their rings read in batches but open and close nothing (the sanitizer sees
# no descriptor the kernel makes or ends for a ring). A race reported goes to a file of its
# own and ends its process with status 66, which the tests check against the status they
# expect; any report fails the run.
echo "== quelder-scan under ThreadSanitizer (its threads in one descriptor table)"
tsan=-fsanitize=thread
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQC_SANITIZE=OFF -DQC_FUZZ=OFF \
  -DQC_SHARED_DESCRIPTOR_TABLE=ON -DQC_RING_READS_ONLY=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  "-DCMAKE_C_FLAGS=$tsan" "-DCMAKE_CXX_FLAGS=$tsan" "-DCMAKE_EXE_LINKER_FLAGS=$tsan" >/dev/null || exit 1
cmake --build build/tsan -j "$jobs" --target quelder-scan cli_tests >build/tsan-build.log 2>&1 || { tail -n 60 build/tsan-build.log; exit 1; }
rm -rf build/tsan/races && mkdir -p build/tsan/races
TSAN_OPTIONS="halt_on_error=1 exitcode=66 log_path=$top/build/tsan/races/race" \
  build/tsan/tests/cli/cli_tests --gtest_brief=1 || status=1
if compgen -G "build/tsan/races/race*" >/dev/null; then cat build/tsan/races/race*; status=1; fi

echo "== quelder-scan package (lintian, then run from the unpacked package)"
bash tools/package.sh --check || status=1

# The Windows programs in both widths, from the same sources. The 32-bit build is the shipped
# product and is always built and checked statically (imports, headers, its release); its tests
# run under 32-bit Wine where this machine starts 32-bit programs, and are reported as skipped
# elsewhere. The 64-bit build's tests run under 64-bit Wine on every machine.
echo "== Windows builds (mingw-w64 i686 and x86_64)"
no32=$(bash tools/machine-bits.sh win32) || true
no64=$(bash tools/machine-bits.sh win64) || true
declare -A toolchain=([win]=i686 [win64]=x86_64)
for build in win win64; do
  cmake -S . -B "build/$build" -DCMAKE_BUILD_TYPE=Release \
    "-DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-${toolchain[$build]}.cmake" \
    "-DQC_WINE_NO_32BIT=$no32" >/dev/null || exit 1
  cmake --build "build/$build" -j "$jobs" >"build/$build-build.log" 2>&1 ||
    { tail -n 60 "build/$build-build.log"; exit 1; }
done
source tools/display.sh
ensure_display
for build in win win64; do
  echo "== Windows tests of build/$build (${toolchain[$build]}, under Wine)"
  (cd "build/$build" && ctest -j "$jobs" --output-on-failure) || status=1
  tools/wine-run.sh "$top/build/$build/wineprefix" --kill || true
done

echo "== the demo (tools/run.sh --demo in a new prefix, on a virtual display of its own)"
bash tools/demo-check.sh || status=1

echo "== reproducible release (two builds of the shipped programs at different paths)"
bash tools/release.sh --verify || status=1

[ -z "$no32" ] || echo "32-bit Windows tests not run: $no32; the 64-bit build was tested instead"
# The 64-bit suite is the one that every machine runs: without it no Windows test ran.
[ -z "$no64" ] || { echo "64-bit Windows tests not run: $no64"; status=1; }
if [ $status -eq 0 ]; then echo "== all tests passed"; else echo "== some tests FAILED"; fi
exit $status
