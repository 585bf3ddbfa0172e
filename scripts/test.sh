#!/usr/bin/env bash
# Installs what is missing, builds (a warning is an error), and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
KOLVEX_WARNINGS_AS_ERRORS=ON scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 900
