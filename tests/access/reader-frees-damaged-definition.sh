#!/usr/bin/env bash
# The reader frees a table definition it had read when the definition turns out damaged (the
# usage map of each user table of v1-empty.mdb naming a row that is not there): it tells the
# damage, and valgrind finds no memory lost. Skipped without valgrind, and in the sanitized
# build, whose reader valgrind cannot run.
# Usage: reader-frees-damaged-definition.sh READER V1-EMPTY.MDB
set -euo pipefail
reader=$1
source=$2
command -v valgrind >/dev/null || { echo "valgrind not found"; exit 77; }
[ -z "${ASAN_OPTIONS:-}" ] || { echo "the reader is built with AddressSanitizer"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
python3 - "$source" "$scratch/damaged.mdb" <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
page, usage_map_row, first_user_page = 4096, 55, 15  # Jet 4
for start in range(first_user_page * page, len(data), page):
    if data[start] == 2 and data[start + 1] == 1:  # a table definition
        data[start + usage_map_row] = 0x7F
open(sys.argv[2], 'wb').write(data)
PY
printf 'TBdoc\0' | valgrind -q --leak-check=full --errors-for-leak-kinds=definite \
  --error-exitcode=99 "$reader" "$scratch/damaged.mdb" 3>"$scratch/messages"
# Its one message: an error ('X') of the kind "damaged" (5).
[ "$(head -c 5 "$scratch/messages" | od -An -tx1 | tr -d ' \n')" = 5805000000 ]
