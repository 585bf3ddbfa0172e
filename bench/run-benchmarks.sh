#!/usr/bin/env bash
# Every speed and memory figure in one run:   bench/run-benchmarks.sh [BUILD_DIR] [RUNS]
# (defaults: build, 3). The whole conversion of bench/data/v1-bench.mdb, measured apart its
# reading layer alone and its converters with the target statements alone; the sample's peak
# memory; the generic route (mdb-schema | sqlite3, then mdb-export -I sqlite of every table |
# sqlite3) on the same file; and the calendar's per-call figures.
# Each timed measure runs RUNS times in turn and the ratios use the fastest run of each: on a
# shared machine other work only ever adds time, and taking the measures in turn spreads it
# over all of them. Processor times are printed beside the elapsed ones.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-3}
bench=bench/data/v1-bench.mdb
cmake --build "$build" --target conversion_bench access_read_bench hebcal_bench >/dev/null || exit 1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

seconds() { grep -o 'in [0-9.]* s' | head -1 | grep -o '[0-9.]*'; }
fastest() { sort -g "$1" | head -1; }

generic_route='mdb-schema "$0" sqlite | sqlite3 "$1"
  mdb-tables -1 "$0" | while IFS= read -r table; do
    mdb-export -I sqlite "$0" "$table" | sqlite3 "$1" 2>/dev/null
  done'
TIMEFORMAT='%R %U %S'

for run in $(seq "$runs"); do
  echo "== Run $run of $runs"
  "$build"/bench/conversion_bench full "$bench" | tee "$scratch/out"
  seconds < "$scratch/out" >> "$scratch/full"
  "$build"/bench/access_read_bench "$bench" | tee "$scratch/out"
  seconds < "$scratch/out" >> "$scratch/read"
  "$build"/bench/conversion_bench write "$bench" | tee "$scratch/out"
  seconds < "$scratch/out" >> "$scratch/write"

  rm -f "$scratch/generic.db"
  { time bash -c "$generic_route" "$bench" "$scratch/generic.db"; } 2> "$scratch/generic.time"
  read -r elapsed user system < "$scratch/generic.time"
  rows=0
  for table in $(mdb-tables -1 "$bench"); do
    rows=$((rows + $(sqlite3 "$scratch/generic.db" "SELECT count(*) FROM \`$table\`")))
  done
  awk -v e="$elapsed" -v u="$user" -v s="$system" -v n="$rows" 'BEGIN {
    printf "generic route (mdb-schema | sqlite3, mdb-export -I sqlite of every table | sqlite3): %d rows arrived in %.2f s; processor %.2f s\n", n, e, u + s }'
  echo "$elapsed" >> "$scratch/generic"
done

echo "== Whole conversion of the sample (peak memory)"
"$build"/bench/conversion_bench full tests/data/v1-sample.mdb

echo "== Fastest of $runs runs (elapsed time)"
whole=$(fastest "$scratch/full")
reading=$(fastest "$scratch/read")
writing=$(fastest "$scratch/write")
generic=$(fastest "$scratch/generic")
awk -v f="$whole" -v r="$reading" -v w="$writing" -v g="$generic" 'BEGIN {
  printf "whole %.2f s, reading %.2f s, writing %.2f s, generic route %.2f s\n", f, r, w, g
  printf "whole / larger part: %.2f   (target at most 1.2)\n", f / (r > w ? r : w)
  printf "whole / generic route: %.2f   (target at most 1)\n", f / g }'

echo "== Calendar, per call"
"$build"/bench/hebcal_bench --benchmark_filter='GregorianToHebrew|ShabbatOfPortion'
