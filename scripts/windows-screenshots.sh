#!/usr/bin/env bash
# Pictures of the Windows installer's first pages, the dialog in both languages, its outcome
# with the details and the about box, taken under Wine as the installer test runs them, into
# OUTDIR (default: doc/windows). Builds the Windows installer and the Linux program first.
# Usage: scripts/windows-screenshots.sh [OUTDIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$(realpath -m "${1:-$root/doc/windows}")"
version=$(sed -n 's/^project(KolvexConv VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
"$root/scripts/setup.sh" imagemagick
"$root/scripts/build.sh" kolvexconv kolvexconv-reader >/dev/null
"$root/scripts/build-windows.sh" kolvex_windows_installer >/dev/null
"$root/tests/installer/installer-test.sh" "$root/build-win/dist/KolvexConv-Setup-$version.exe" \
  "$root/build/kolvexconv" "$root/tests/data/v1-sample.mdb" "$out"
