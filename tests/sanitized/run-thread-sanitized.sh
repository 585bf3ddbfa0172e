#!/usr/bin/env bash
# Builds the tests that run the statement writer's thread with ThreadSanitizer (every report
# fatal) and runs them: the writer's own tests, the converters on the sample's tables, and
# whole runs of real files, one stopped half way by a missing table.
# Usage: run-thread-sanitized.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
flags="-fsanitize=thread -fno-omit-frame-pointer"

cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$build_dir" -j"$(nproc)" \
  --target kolvexconv-reader TargetWriterTest LedgersSampleTest BoundStatementsTest

export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
"$build_dir"/tests/run/TargetWriterTest
"$build_dir"/tests/converters/LedgersSampleTest
"$build_dir"/tests/engine/BoundStatementsTest \
  --gtest_filter='*v1_sample:*v1_random_text_seed1:*v1_no_table_TBdoc:*v1_long_memo'
