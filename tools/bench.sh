#!/usr/bin/env bash
# Builds the native benchmarks in Release without sanitizers and runs them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
bash tools/install-deps.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DQC_SANITIZE=OFF -DQC_FUZZ=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/bench -j "$(nproc)" >/dev/null
for b in build/bench/bench/*/*_bench; do
  echo "== $b"
  "$b" "$@"
done
