#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (or the packages given), only
# those that are missing. Safe to run again: with everything present it does nothing.
# Usage: scripts/setup.sh [PACKAGE ...]
set -euo pipefail

packages=(build-essential cmake pkg-config libsqlite3-dev sqlite3 mdbtools mdbtools-dev
          nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev qt6-base-dev xvfb xauth
          libgl1-mesa-dev clang libclang-rt-14-dev fonts-dejavu-core qt6-translations-l10n
          poppler-utils clang-tidy clang-format strace)
[ $# -gt 0 ] && packages=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
