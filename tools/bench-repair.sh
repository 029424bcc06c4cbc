#!/usr/bin/env bash
# What a repair costs: quelder-scan --jobs 8 repairs 2,000 copies of an infected sample
# (variant A, variant B, both in one file) on the disk under build/, in alternated rounds;
# prints each kind's time, as minimum and median, and per repaired file. With OTHER, another
# quelder-scan (another build of it) runs in the same rounds, in turns with this one, and the
# difference per file is printed too.
#
#   bash tools/bench-repair.sh [ROUNDS] [OTHER]     (default 7 rounds)
#
# Every run repairs a fresh copy of the files, made and written to the disk (sync) before the
# run, so that a run's flushes write only what its repairs wrote. The time is the scanner's
# own, from the start of the walk to its end; every file is checked to be repaired after it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
rounds=${1:-7}
other=${2:-}
build=build/bench-cli
work=$build/repair
count=2000
bash tools/install-deps.sh
cmake -S . -B $build -DCMAKE_BUILD_TYPE=Release -DQC_SANITIZE=OFF -DQC_FUZZ=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build $build -j 8 --target quelder-scan qc_make_infected >/dev/null
kinds=(a b both)
mkdir -p $work
for kind in "${kinds[@]}"; do
  [ -d $work/pristine-$kind ] || $build/bench/cli/qc_make_infected $work/pristine-$kind $kind $count
done
scanners=(this)
[ -z "$other" ] || scanners+=(other)
binary() { if [ "$1" = this ]; then echo $build/cli/quelder-scan; else echo "$other"; fi; }

# One run: a fresh copy, on the disk, repaired; prints the scanner's seconds.
run() {
  local scanner=$1 kind=$2 status=0 out
  rm -rf $work/run && cp -a $work/pristine-$kind $work/run && sync
  out=$("$(binary "$scanner")" --quiet --json --jobs 8 $work/run | tail -n 1) || status=$?
  [ $status -eq 1 ] || { echo "bench-repair: exit status $status, not 1 (all cleaned)" >&2; exit 1; }
  find $work/run -type f -exec cmp -s $work/pristine-$kind.repaired {} \; -o -type f -print |
    grep -q . && { echo "bench-repair: a file was not repaired" >&2; exit 1; }
  sed 's/.*"elapsed_seconds":\([0-9.e+-]*\).*/\1/' <<<"$out"
}

declare -A times
configs=()
for kind in "${kinds[@]}"; do for s in "${scanners[@]}"; do configs+=("$s:$kind"); done; done
n=${#configs[@]}
for r in $(seq 0 $((rounds - 1))); do
  for i in $(seq 0 $((n - 1))); do
    c=${configs[$(((i + r) % n))]}
    times[$c]+=" $(run "${c%%:*}" "${c#*:}")"
  done
done
rm -rf $work/run

stats() {
  tr ' ' '\n' <<<"${times[$1]}" | grep . | sort -g |
    awk '{ a[NR] = $1 } END { m = NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2
                              printf "%.4f %.4f\n", a[1], m }'
}
echo "$count files a run, --jobs 8, $rounds alternated rounds; $(df -T $work | awk 'NR == 2 { print $2 " on " $1 }')"
[ -z "$other" ] || echo "OTHER: $other"
printf '%-28s %8s %8s %14s\n' "" "min s" "median s" "median ms/file"
for kind in "${kinds[@]}"; do
  for s in "${scanners[@]}"; do
    read -r min med <<<"$(stats "$s:$kind")"
    label="$kind, $([ "$s" = this ] && echo "this build" || echo "OTHER")"
    awk -v l="$label" -v min="$min" -v med="$med" -v n=$count \
      'BEGIN { printf "%-28s %8.3f %8.3f %14.3f\n", l, min, med, 1000 * med / n }'
  done
  if [ -n "$other" ]; then
    read -r _ a <<<"$(stats "this:$kind")"
    read -r _ b <<<"$(stats "other:$kind")"
    awk -v k="$kind" -v a="$a" -v b="$b" -v n=$count \
      'BEGIN { printf "%-28s %+32.3f\n", k ", this build - OTHER", 1000 * (a - b) / n }'
  fi
done
