#!/usr/bin/env bash
# Installs what is missing, configures and builds into build/: the given targets, or
# everything (the tests and benchmarks too) when none is given. With KOLVEX_WARNINGS_AS_ERRORS=ON
# in the environment (as scripts/test.sh builds) a warning fails the build.
# Usage: scripts/build.sh [TARGET ...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build build -j"${KOLVEX_JOBS:-$(nproc)}" "${targets[@]}"
