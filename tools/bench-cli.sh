#!/usr/bin/env bash
# The scanner's speed against a reference that only reads PE headers, on one corpus with a
# warm cache. Builds a native Release without sanitizers in build/bench-cli, makes the corpus
# there once, and prints files per second and the ratios.
#   bash tools/bench-cli.sh [runs]      (best of `runs`, default 3)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
runs=${1:-3}
build=build/bench-cli
corpus=$build/corpus
bash tools/install-deps.sh
cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DQC_SANITIZE=OFF -DQC_FUZZ=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build $build -j "$(nproc)" --target quelder-scan qc_make_corpus qc_header_reader >/dev/null
[ -d $corpus ] || $build/bench/cli/qc_make_corpus $corpus

# Warm the cache: every file read once.
find $corpus -type f -print0 | xargs -0 cat >/dev/null

# Best files/s of `runs` runs of a command that prints its rate.
best() {
  local top_rate=0 rate
  for _ in $(seq "$runs"); do
    rate=$("$@")
    top_rate=$(awk -v a="$rate" -v b="$top_rate" 'BEGIN { print (a > b) ? a : b }')
  done
  echo "$top_rate"
}
reference() { $build/bench/cli/qc_header_reader $corpus | sed 's/.*files_per_second \([0-9.]*\).*/\1/'; }
scanner() {
  $build/cli/quelder-scan --no-repair --quiet --json --jobs "$1" $corpus |
    tail -n 1 | sed 's/.*"files_per_second":\([0-9.e+]*\).*/\1/'
}

# What the machine's file system calls allow in parallel: eight references at once, each over
# its own eighth of the corpus's folders; files per second of the whole.
eight_references() {
  local groups=() start end i
  mapfile -t dirs < <(cd $corpus && ls -d */* | sort)
  for i in $(seq 0 7); do groups[i]=""; done
  for i in "${!dirs[@]}"; do groups[i % 8]+=" $corpus/${dirs[i]}"; done
  start=$(date +%s%N)
  for i in $(seq 0 7); do
    # shellcheck disable=SC2086
    $build/bench/cli/qc_header_reader ${groups[i]} >/dev/null &
  done
  wait
  end=$(date +%s%N)
  awk -v f="$files" -v ns=$((end - start)) 'BEGIN { print f / (ns / 1e9) }'
}

files=$(find $corpus -type f | wc -l)
ref=$(best reference)
one=$(best scanner 1)
eight=$(best scanner 8)
ceiling=$(best eight_references)
echo "corpus: $files files, $(du -sh $corpus | cut -f1); $(nproc) cores; best of $runs"
printf 'reference (headers only, 1 thread): %8.0f files/s\n' "$ref"
printf 'quelder-scan --no-repair --jobs 1:  %8.0f files/s  = %.2f x reference (goal 0.9)\n' \
  "$one" "$(awk -v a="$one" -v b="$ref" 'BEGIN { print a / b }')"
printf 'quelder-scan --no-repair --jobs 8:  %8.0f files/s  = %.2f x reference (goal 4)\n' \
  "$eight" "$(awk -v a="$eight" -v b="$ref" 'BEGIN { print a / b }')"
printf '8 references at once, an eighth each: %7.0f files/s  = %.2f x reference (this machine)\n' \
  "$ceiling" "$(awk -v a="$ceiling" -v b="$ref" 'BEGIN { print a / b }')"
