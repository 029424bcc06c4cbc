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

echo "== Windows build (mingw-w64 i686, tests under Wine)"
cmake -S . -B build/win -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake >/dev/null || exit 1
cmake --build build/win -j "$jobs" >build/win-build.log 2>&1 || { tail -n 60 build/win-build.log; exit 1; }
source tools/display.sh
ensure_display
(cd build/win && ctest -j "$jobs" --output-on-failure) || status=1
tools/wine-run.sh "$top/build/win/wineprefix" --kill || true

echo "== the demo (tools/run.sh --demo in a new prefix, on a virtual display of its own)"
bash tools/demo-check.sh || status=1

echo "== reproducible release (two builds of the shipped program at different paths)"
bash tools/release.sh --verify || status=1

if [ $status -eq 0 ]; then echo "== all tests passed"; else echo "== some tests FAILED"; fi
exit $status
