#!/usr/bin/env bash
# Every speed and memory figure in one run:   bench/run-benchmarks.sh [BUILD_DIR]   (default build)
# The whole conversion of bench/data/v1-bench.mdb, measured apart its reading layer alone and its
# converters with the target statements alone; the sample's peak memory; the generic route
# (mdb-schema | sqlite3, then mdb-export -I sqlite of every table | sqlite3) on the same file;
# and the calendar's per-call figures. Elapsed times count a busy machine's waiting too, so
# processor times are given beside them.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bench=bench/data/v1-bench.mdb
cmake --build "$build" --target conversion_bench access_read_bench hebcal_bench >/dev/null || exit 1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

seconds() { grep -o 'in [0-9.]* s' | head -1 | grep -o '[0-9.]*'; }

echo "== Whole conversion of $bench"
"$build"/bench/conversion_bench full "$bench" | tee "$scratch/full"
echo "== Reading layer alone"
"$build"/bench/access_read_bench "$bench" | tee "$scratch/read"
echo "== Converters and target statements alone"
"$build"/bench/conversion_bench write "$bench" | tee "$scratch/write"
echo "== Whole conversion of the sample (peak memory)"
"$build"/bench/conversion_bench full tests/data/v1-sample.mdb

echo "== Generic route: mdb-schema | sqlite3, mdb-export -I sqlite of every table | sqlite3"
generic_route='mdb-schema "$0" sqlite | sqlite3 "$1"
  mdb-tables -1 "$0" | while IFS= read -r table; do
    mdb-export -I sqlite "$0" "$table" | sqlite3 "$1" 2>/dev/null
  done'
TIMEFORMAT='%R %U %S'
{ time bash -c "$generic_route" "$bench" "$scratch/generic.db"; } 2> "$scratch/generic.time"
read -r generic user system < "$scratch/generic.time"
rows=0
for table in $(mdb-tables -1 "$bench"); do
  rows=$((rows + $(sqlite3 "$scratch/generic.db" "SELECT count(*) FROM \`$table\`")))
done
awk -v e="$generic" -v u="$user" -v s="$system" -v n="$rows" 'BEGIN {
  printf "generic route: %d rows arrived in %.2f s; processor %.2f s\n", n, e, u + s }'

whole=$(seconds < "$scratch/full")
reading=$(seconds < "$scratch/read")
writing=$(seconds < "$scratch/write")
echo "== Ratios (elapsed time)"
awk -v f="$whole" -v r="$reading" -v w="$writing" -v g="$generic" 'BEGIN {
  printf "whole / larger part: %.2f   (target at most 1.2)\n", f / (r > w ? r : w)
  printf "whole / generic route: %.2f   (target at most 1)\n", f / g }'

echo "== Calendar, per call"
"$build"/bench/hebcal_bench --benchmark_filter='GregorianToHebrew|ShabbatOfPortion'
