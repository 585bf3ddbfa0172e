#!/usr/bin/env bash
# Builds the whole project once more with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, every report fatal) and runs its test suite there, the fuzzing run included.
# Left out there, as too slow under the sanitizers: the kill and mutation tests, which the
# plain build runs. Usage: run-sanitized-suite.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build_dir" -j"$(nproc)"

cd "$build_dir"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j"$(nproc)" --timeout 1200 -E '^(SanitizedSuite|ThreadSanitized|Kill\.|Sample/Mutants\.)'
