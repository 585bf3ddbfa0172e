#!/usr/bin/env bash
# Renders the conversion dialog, the progress of a run in the middle of a table and the about box
# in both languages, the Hebrew file picker, the messages of a conversion started from the
# Hebrew dialog (its outcome also with its details open), and in both languages the outcomes
# with and without refused records, the outcome after Save report, the overwrite question, a
# version-2 file picked as the old database and a missing folder, to PNG files in OUTDIR
# (default: doc/screenshots); then the about boxes once more at 144 dpi.
# The dialog's defaults come from a demonstration Wine prefix holding the sample database.
# Usage: scripts/screenshots.sh [OUTDIR] [BUILDDIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/doc/screenshots}")"
build="${2:-$root/build}"

cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target kolvexconv-screenshots -j8 >/dev/null

demo="${TMPDIR:-/tmp}/kolvexconv-demo"
rm -rf "$demo"
trap 'rm -rf "$demo"' EXIT
programFiles="$demo/user/.wine/drive_c/Program Files"
mkdir -p "$programFiles/Kolvex" "$programFiles/Kolvex2"
cp "$root/tests/data/v1-sample.mdb" "$programFiles/Kolvex/Kolvex.dat"

env -u WINEPREFIX -u XDG_CONFIG_HOME HOME="$demo/user" QT_QPA_PLATFORM=offscreen \
  "$build/kolvexconv-screenshots" "$out"
env -u WINEPREFIX -u XDG_CONFIG_HOME HOME="$demo/user" QT_QPA_PLATFORM=offscreen QT_FONT_DPI=144 \
  "$build/kolvexconv-screenshots" "$out" --about
