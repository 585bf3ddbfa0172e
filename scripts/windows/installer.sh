#!/usr/bin/env bash
# Builds the Windows installer of the programs' folder DIST with NSIS.
# Usage: scripts/windows/installer.sh DIST VERSION OUTFILE
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dist=$(realpath "$1")
version=$2
outfile=$(realpath -m "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What is installed is every file of DIST, listed by name, and the uninstaller removes those
# names and then each folder only if it is left empty.
(
  cd "$dist"
  find . -type d | LC_ALL=C sort | while read -r dir; do
    sub=${dir#.}
    echo "SetOutPath \"\$INSTDIR${sub//\//\\}\""
    find "$dir" -maxdepth 1 -type f | LC_ALL=C sort | while read -r file; do
      echo "File \"$dist/${file#./}\""
    done
  done
) >"$work/files.nsh"
(
  cd "$dist"
  find . -type f | LC_ALL=C sort | while read -r file; do
    name=${file#./}
    echo "Delete \"\$INSTDIR\\${name//\//\\}\""
  done
  find . -mindepth 1 -type d | LC_ALL=C sort -r | while read -r dir; do
    name=${dir#./}
    echo "RMDir \"\$INSTDIR\\${name//\//\\}\""
  done
) >"$work/unfiles.nsh"

# The licence page shows the project's licence, taken from its copyright file.
{
  printf '\xef\xbb\xbf'
  echo "KolvexConv — Copyright 2026 KolvexConv developers"
  echo "License: Expat (MIT)"
  echo
  sed -n '/^License: Expat$/,$p' "$root/doc/copyright" | tail -n +2 | sed -e 's/^ //' -e 's/^\.$//'
} | sed 's/$/\r/' >"$work/license.txt"

size_kb=$(du -sk "$dist" | cut -f1)
makensis -V2 -INPUTCHARSET UTF8 \
  -DVERSION="$version" -DICON="$root/src/ui/kolvexconv.ico" -DLICENSE="$work/license.txt" \
  -DFILES="$work/files.nsh" -DUNFILES="$work/unfiles.nsh" -DSIZE_KB="$size_kb" \
  -DOUTFILE="$outfile" "$root/packaging/windows/KolvexConv.nsi"
