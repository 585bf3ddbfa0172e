#!/usr/bin/env bash
# Converts the sample database with a printable report in each language and renders the first
# page of each to OUTDIR/report-he.png and OUTDIR/report-en.png (default OUTDIR: doc). Needs
# pdftoppm (Debian's poppler-utils).
# Usage: scripts/report-pictures.sh [OUTDIR] [BUILDDIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/doc}")"
build="${2:-$root/build}"

cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target kolvexconv kolvexconv-reader -j2 >/dev/null

demo="${TMPDIR:-/tmp}/kolvexconv-report"
rm -rf "$demo"
trap 'rm -rf "$demo"' EXIT
mkdir -p "$demo/Kolvex" "$out"
cp "$root/tests/data/v1-sample.mdb" "$demo/Kolvex/Kolvex.dat"

for lang in he en; do
  mkdir -p "$demo/Kolvex2-$lang"
  status=0
  "$build/kolvexconv" --lang "$lang" --quiet --report "$demo/report-$lang.pdf" \
    "$demo/Kolvex/Kolvex.dat" "$demo/Kolvex2-$lang" >/dev/null || status=$?
  # 1: converted, with errors to report, is a report worth showing too.
  [ "$status" -le 1 ] || { echo "the conversion ended with $status" >&2; exit 1; }
  pdftoppm -png -r 100 -f 1 -l 1 -singlefile "$demo/report-$lang.pdf" "$out/report-$lang"
done
echo "Wrote $out/report-he.png and $out/report-en.png"
