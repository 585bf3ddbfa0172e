#!/usr/bin/env bash
# Installs what is missing, configures and builds into build/: the given targets, or
# everything (the tests and benchmarks too) when none is given. With KOLVEX_WARNINGS_AS_ERRORS=ON
# (as scripts/test.sh builds) a warning fails the build.
# Usage: scripts/build.sh [TARGET ...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# Given every time, so that warnings as errors asked for once (by scripts/test.sh) do not stay
# in build/'s cache for the builds after it.
settings=(-DCMAKE_BUILD_TYPE=RelWithDebInfo
          -DCMAKE_COMPILE_WARNING_AS_ERROR="${KOLVEX_WARNINGS_AS_ERRORS:-OFF}")
cmake -S . -B build "${settings[@]}" >/dev/null
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
cmake --build build -j"${KOLVEX_JOBS:-$(nproc)}" "${targets[@]}"
