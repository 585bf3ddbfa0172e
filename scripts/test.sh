#!/usr/bin/env bash
# Installs what is missing, builds (a warning is an error), and runs the whole test suite; then
# the same for the Windows build (scripts/build-windows.sh), its tests run by Wine in a fresh
# prefix, with the Windows program compared with the Linux one on every fixture.
# KOLVEX_SKIP_WINDOWS=1 leaves the Windows part out, and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KOLVEX_JOBS:-$(nproc)}
KOLVEX_WARNINGS_AS_ERRORS=ON scripts/build.sh
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" --timeout 900)

if [ "${KOLVEX_SKIP_WINDOWS:-}" = 1 ]; then
  echo "SKIPPED: the Windows build and its tests under Wine (KOLVEX_SKIP_WINDOWS=1)."
  exit 0
fi
prefix=$PWD/build-win/wine
if [ -d "$prefix" ]; then
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
fi
KOLVEX_WARNINGS_AS_ERRORS=ON scripts/build-windows.sh
cd build-win
export WINEPREFIX=$prefix WINEDEBUG=-all
# Wine's server and services started before the tests and kept until their end: started by a
# test, they would hold its output open, and it would seem to run until the last one ends.
wineserver -w
wineserver -p
wine wineboot >wine-start.log 2>&1
status=0
# Wine now and then fails to start a test program at all (the test fails at once, printing
# nothing); a failed test is run once more, and fails the stage if it fails again.
ctest --output-on-failure -j"$jobs" --timeout 900 --repeat until-pass:2 || status=$?
wineserver -k
exit $status
