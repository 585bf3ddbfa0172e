#!/usr/bin/env bash
# Every speed and memory figure in one run:   bench/run-benchmarks.sh [BUILD_DIR] [RUNS]
# (defaults: build, 5). The whole conversion of bench/data/v1-bench.mdb, measured apart its
# reading layer alone and the same run from the rows already in memory (everything but the
# reading: the new file, its tables, the converters, the commit and the check); the generic route
# a user who knows SQLite would take on the same file (mdb-schema | sqlite3, then each table's
# mdb-export -I sqlite in one transaction | sqlite3); the peak memory of the bench file and of
# the sample; the calendar's per-call figures; the seats map's conversion by the map's size; and
# how time and memory grow from the bench file to ten times its size (the program itself, RUNS
# rounds of both, with their targets).
# The four timed measures run in turn, RUNS rounds of them, and the ratios use the median of
# each: on a shared machine other work comes and goes, and taking the measures in turn spreads
# it over all of them. Processor times are printed beside the elapsed ones, and the machine's
# load and the speed of each of its cores before and after.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
bench=bench/data/v1-bench.mdb
cmake --build "$build" --target conversion_bench access_read_bench hebcal_bench seats_bench \
  scale_bench >/dev/null || exit 1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

seconds() { grep -o 'in [0-9.]* s' | head -1 | grep -o '[0-9.]*'; }
median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

generic_route='mdb-schema "$0" sqlite | sqlite3 "$1"
  mdb-tables -1 "$0" | while IFS= read -r table; do
    { echo "BEGIN;"; mdb-export -I sqlite -D "%Y-%m-%d %H:%M:%S" "$0" "$table"; echo "COMMIT;"; } |
      sqlite3 "$1"
  done'
TIMEFORMAT='%R %U %S'

# The same fixed loop pinned to each core in turn: on a virtual machine one core may run
# slower than another for minutes at a time, and these times show it.
core_speeds() {
  local cpu line=""
  for cpu in $(seq 0 $(($(nproc) - 1))); do
    line+=" core $cpu $( { time taskset -c "$cpu" awk 'BEGIN { for (i = 0; i < 5e6; i++) s += i }'; } 2>&1 | cut -d' ' -f1) s;"
  done
  echo "loop pinned to each core:$line"
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
core_speeds
for run in $(seq "$runs"); do
  echo "== Round $run of $runs"
  "$build"/bench/conversion_bench full "$bench" | tee "$scratch/out"
  seconds < "$scratch/out" >> "$scratch/full"
  "$build"/bench/access_read_bench "$bench" | tee "$scratch/out"
  seconds < "$scratch/out" >> "$scratch/read"
  "$build"/bench/conversion_bench write "$bench" | tee "$scratch/out"
  seconds < "$scratch/out" >> "$scratch/write"

  rm -f "$scratch/generic.db"
  # The members' exported SQL breaks on their picture column: its errors are kept apart.
  { time bash -c "$generic_route" "$bench" "$scratch/generic.db" 2> "$scratch/generic.err"; } \
    2> "$scratch/generic.time"
  read -r elapsed user system < "$scratch/generic.time"
  rows=0
  for table in $(mdb-tables -1 "$bench"); do
    rows=$((rows + $(sqlite3 "$scratch/generic.db" "SELECT count(*) FROM \`$table\`")))
  done
  awk -v e="$elapsed" -v u="$user" -v s="$system" -v n="$rows" 'BEGIN {
    printf "generic route (one transaction per table): %d rows arrived in %.2f s; processor %.2f s\n", n, e, u + s }'
  echo "$elapsed" >> "$scratch/generic"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
core_speeds

echo "== Whole conversion of the sample (peak memory)"
"$build"/bench/conversion_bench full tests/data/v1-sample.mdb

echo "== Medians of $runs rounds (elapsed time)"
whole=$(median "$scratch/full")
reading=$(median "$scratch/read")
writing=$(median "$scratch/write")
generic=$(median "$scratch/generic")
awk -v f="$whole" -v r="$reading" -v w="$writing" -v g="$generic" 'BEGIN {
  printf "whole %.2f s, reading %.2f s, writing %.2f s, generic route %.2f s\n", f, r, w, g
  printf "whole / larger part: %.2f   (target at most 1.2)\n", f / (r > w ? r : w)
  printf "whole / generic route: %.2f   (target at most 0.7)\n", f / g }'
# The same ratios taken round by round, whose measures ran minutes closer together, and their
# median: when the machine's speed changes during the rounds, the medians above may come from
# rounds of different speeds.
paste "$scratch/full" "$scratch/read" "$scratch/write" "$scratch/generic" |
  awk '{ printf "%.2f %.2f\n", $1 / ($2 > $3 ? $2 : $3), $1 / $4 }' > "$scratch/ratios"
echo "round by round, whole / larger part: $(cut -d' ' -f1 "$scratch/ratios" | tr '\n' ' ')"
echo "round by round, whole / generic route: $(cut -d' ' -f2 "$scratch/ratios" | tr '\n' ' ')"
cut -d' ' -f1 "$scratch/ratios" > "$scratch/larger-ratios"
cut -d' ' -f2 "$scratch/ratios" > "$scratch/generic-ratios"
echo "medians of those: $(median "$scratch/larger-ratios") and $(median "$scratch/generic-ratios")"

echo "== Calendar, per call"
"$build"/bench/hebcal_bench --benchmark_filter='GregorianToHebrew|ShabbatOfPortion'

echo "== Seats map, by its size"
"$build"/bench/seats_bench

echo "== Growth with the file: the bench file and ten times its size ($runs rounds)"
"$build"/bench/scale_bench "$runs"
