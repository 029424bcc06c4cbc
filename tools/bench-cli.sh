#!/usr/bin/env bash
# The scanner's speed against references that read only PE headers (bench/cli), on a corpus
# of some 100,000 files (16 copies of the benchmark's set). Builds a native Release without
# sanitizers in build/bench-cli and makes the corpus there once.
#
#   bash tools/bench-cli.sh [ROUNDS]           warm cache (default 15 rounds)
#   bash tools/bench-cli.sh --cold [ROUNDS]    cold cache, as root (default 5 rounds)
#
# Every figure comes from alternated runs: each round runs every configuration once, in an
# order shifted by one from the round before, so that the machine's changing load falls on
# all of them alike; each is reported as the minimum and the median of its rounds. The times
# are the programs' own, from the start of the walk to its end (so no process start).
#
# Warm: the one-thread reference, the parallel reference (threads sharing one stack of
# folders) at 8 threads and at its best thread count, and quelder-scan --no-repair with
# --jobs 1, 8 and its default. The best thread count is found first, over fewer rounds.
# Cold (--cold): the page cache of the whole machine is dropped before every run
# (sync; echo 3 > /proc/sys/vm/drop_caches), as for a disk nothing has read yet; the
# parallel reference and quelder-scan are each measured over a range of thread counts, and
# the default --jobs is set against the reference at its best.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
cold=0
if [ "${1:-}" = --cold ]; then
  cold=1
  shift
  [ "$(id -u)" -eq 0 ] || { echo "bench-cli: --cold drops the page cache: run as root" >&2; exit 1; }
fi
rounds=${1:-$([ $cold -eq 1 ] && echo 5 || echo 15)}
sweep_rounds=$(( rounds < 5 ? rounds : 5 ))
build=build/bench-cli
copies=16
corpus=$build/corpus-$copies
bash tools/install-deps.sh
cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DQC_SANITIZE=OFF -DQC_FUZZ=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build $build -j "$(nproc)" \
  --target quelder-scan qc_make_corpus qc_header_reader qc_parallel_header_reader >/dev/null
[ -d $corpus ] || $build/bench/cli/qc_make_corpus $corpus $copies
files=$(find $corpus -type f | wc -l)
default_jobs=$($build/cli/quelder-scan --help | sed -n 's/.*(default: \([0-9]*\)).*/\1/p')

# One run of a configuration ("ref", "par:THREADS", "scan:JOBS"); prints its seconds.
run() {
  [ $cold -eq 0 ] || { sync; echo 3 >/proc/sys/vm/drop_caches; }
  case $1 in
    ref) $build/bench/cli/qc_header_reader $corpus | sed 's/.* seconds \([0-9.]*\) .*/\1/' ;;
    par:*)
      $build/bench/cli/qc_parallel_header_reader "${1#par:}" $corpus |
        sed 's/.* seconds \([0-9.]*\) .*/\1/' ;;
    scan:*)
      $build/cli/quelder-scan --no-repair --quiet --json --jobs "${1#scan:}" $corpus | tail -n 1 |
        sed 's/.*"elapsed_seconds":\([0-9.e+-]*\).*/\1/' ;;
  esac
}

# Alternated rounds over the configurations given (each once, however often it is named);
# the seconds of each go to times[config].
declare -A times
alternate() {
  local n_rounds=$1 r i c
  shift
  local configs
  mapfile -t configs < <(printf '%s\n' "$@" | awk '!seen[$0]++')
  local n=${#configs[@]}
  for r in $(seq 0 $((n_rounds - 1))); do
    for i in $(seq 0 $((n - 1))); do
      c=${configs[$(((i + r) % n))]}
      times[$c]+=" $(run "$c")"
    done
  done
}
# "MIN MEDIAN" of a configuration's seconds.
stats() {
  tr ' ' '\n' <<<"${times[$1]}" | grep . | sort -g |
    awk '{ a[NR] = $1 } END { m = NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2
                              printf "%.4f %.4f\n", a[1], m }'
}
median() { stats "$1" | cut -d' ' -f2; }
# The configuration with the least median among those given.
fastest() {
  local best="" c
  for c in "$@"; do
    if [ -z "$best" ] || awk -v a="$(median "$c")" -v b="$(median "$best")" 'BEGIN { exit !(a < b) }'; then
      best=$c
    fi
  done
  echo "$best"
}
# One line of the table: a configuration against `base`, by median and by minimum.
line() {
  local label=$1 c=$2 base=$3
  read -r min med <<<"$(stats "$c")"
  read -r bmin bmed <<<"$(stats "$base")"
  awk -v l="$label" -v min="$min" -v med="$med" -v bmin="$bmin" -v bmed="$bmed" -v f="$files" \
    'BEGIN { printf "%-44s %8.3f %8.3f %9.0f %7.2f x %7.2f x\n", l, min, med, f / med, bmed / med, bmin / min }'
}
header() {
  echo "corpus: $files files, $(du -sh $corpus | cut -f1); $(nproc) cores; $1"
  printf '%-44s %8s %8s %9s %9s %9s\n' "" "min s" "median s" "files/s" "x median" "x min"
}

if [ $cold -eq 0 ]; then
  threads=(2 4 8 12 16 24 32 64)
  par=()
  for t in "${threads[@]}"; do par+=("par:$t"); done
  alternate "$sweep_rounds" "${par[@]}"
  best=$(fastest "${par[@]}")
  declare -A swept
  for t in "${threads[@]}"; do swept[$t]=$(median "par:$t"); done
  times=()
  alternate "$rounds" ref par:8 "$best" scan:1 scan:8 "scan:$default_jobs"
  header "warm cache; $rounds alternated rounds; against the one-thread reference"
  line "reference, 1 thread" ref ref
  if [ "$best" = par:8 ]; then
    line "parallel reference, 8 threads (its best)" par:8 ref
  else
    line "parallel reference, 8 threads" par:8 ref
    line "parallel reference, ${best#par:} threads (its best)" "$best" ref
  fi
  line "quelder-scan --jobs 1 (goal 0.9 x)" scan:1 ref
  line "quelder-scan --jobs 8 (goal 4 x)" scan:8 ref
  line "quelder-scan, default --jobs $default_jobs" "scan:$default_jobs" ref
  echo "parallel reference by threads, to find its best (median s of $sweep_rounds rounds):"
  for t in "${threads[@]}"; do printf '  %3d: %s\n' "$t" "${swept[$t]}"; done
else
  threads=(8 16 32 64 128 256)
  configs=()
  for t in "${threads[@]}"; do configs+=("par:$t" "scan:$t"); done
  alternate "$rounds" "${configs[@]}" "scan:$default_jobs"
  par=()
  for t in "${threads[@]}"; do par+=("par:$t"); done
  best=$(fastest "${par[@]}")
  header "cold cache (dropped before every run); $rounds alternated rounds; against the parallel reference at its best"
  line "parallel reference, ${best#par:} threads (its best)" "$best" "$best"
  line "quelder-scan, default --jobs $default_jobs (goal 0.9 x)" "scan:$default_jobs" "$best"
  for t in "${threads[@]}"; do
    line "parallel reference, $t threads" "par:$t" "$best"
    line "quelder-scan --jobs $t" "scan:$t" "$best"
  done
fi
