#!/usr/bin/env bash
# Converts the sample database with a printable report in each language and renders the first
# page of each to OUTDIR/report-he.png and OUTDIR/report-en.png (default OUTDIR: doc). With
# PAGES_DIR set, every page of the sample's reports and of the reports of the fixture with
# text of every kind is rendered there too (NAME-LANG-PAGE.png), to look at each page before a
# change to the report is kept. Needs pdftoppm (Debian's poppler-utils).
# Usage: [PAGES_DIR=DIR] scripts/report-pictures.sh [OUTDIR] [BUILDDIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/doc}")"
build="${2:-$root/build}"
pages="${PAGES_DIR:+$(realpath -m "$PAGES_DIR")}"

cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target kolvexconv kolvexconv-reader -j2 >/dev/null

demo="${TMPDIR:-/tmp}/kolvexconv-report"
rm -rf "$demo"
trap 'rm -rf "$demo"' EXIT
mkdir -p "$demo" "$out"
[ -z "$pages" ] || mkdir -p "$pages"

fixtures=(v1-sample)
[ -z "$pages" ] || fixtures+=(v1-random-text-seed1)
for fixture in "${fixtures[@]}"; do
  mkdir -p "$demo/$fixture"
  cp "$root/tests/data/$fixture.mdb" "$demo/$fixture/Kolvex.dat"
  for lang in he en; do
    target="$demo/$fixture/Kolvex2-$lang"
    mkdir -p "$target"
    status=0
    "$build/kolvexconv" --lang "$lang" --quiet --report "$demo/$fixture-$lang.pdf" \
      "$demo/$fixture/Kolvex.dat" "$target" >/dev/null || status=$?
    # 1: converted, with errors to report, is a report worth showing too.
    [ "$status" -le 1 ] || { echo "the conversion ended with $status" >&2; exit 1; }
    if [ "$fixture" = v1-sample ]; then
      pdftoppm -png -r 100 -f 1 -l 1 -singlefile "$demo/$fixture-$lang.pdf" "$out/report-$lang"
    fi
    [ -z "$pages" ] || pdftoppm -png -r 80 "$demo/$fixture-$lang.pdf" "$pages/$fixture-$lang"
  done
done
echo "Wrote $out/report-he.png and $out/report-en.png${pages:+, and every page in $pages}"
