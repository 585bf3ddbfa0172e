#!/usr/bin/env bash
# Builds the program and its reader (not the tests), and converts the bundled sample database
# examples/Kolvex.dat into build/sample/Kolvex2.dat (an earlier result there is kept under a
# backup name).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh kolvexconv kolvexconv-reader
mkdir -p build/sample
build/kolvexconv --lang en --yes --report build/sample/report.json examples/Kolvex.dat build/sample
echo "Converted: build/sample/Kolvex2.dat (report: build/sample/report.json)"
