#!/usr/bin/env bash
# Converts SOURCE with the Linux build's program and with the Windows build's under Wine, and
# fails on any difference: the exit code, every table and value of Kolvex2.dat, the report's
# contents but for the paths it names, and --dump's output.
# Usage: same-as-linux.sh LINUX_PROGRAM WINDOWS_PROGRAM SOURCE SCRATCH
# (Wine's prefix: WINEPREFIX; Wine itself: KOLVEX_WINE, by default wine.)
set -uo pipefail
linux=$1 windows=$2 source=$3 scratch=$4
wine=${KOLVEX_WINE:-wine}
for program in "$linux" "$windows"; do
  [ -x "$program" ] || [ -f "$program" ] || { echo "missing: $program" >&2; exit 1; }
done
rm -rf "$scratch"
mkdir -p "$scratch/linux/out" "$scratch/windows/out"

# Wine's drive Z: is the Linux root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

"$linux" --lang en --yes --report "$scratch/linux/report.json" "$source" "$scratch/linux/out" \
  >"$scratch/linux/stdout" 2>"$scratch/linux/stderr"
echo $? >"$scratch/linux/exit"
"$wine" "$windows" --lang en --yes --report "$(windows_path "$scratch/windows/report.json")" \
  "$(windows_path "$source")" "$(windows_path "$scratch/windows/out")" \
  >"$scratch/windows/stdout" 2>"$scratch/windows/stderr"
echo $? >"$scratch/windows/exit"
"$linux" --dump "$source" "$scratch/linux/dump.json" >/dev/null 2>&1
echo $? >"$scratch/linux/dump-exit"
"$wine" "$windows" --dump "$(windows_path "$source")" "$(windows_path "$scratch/windows/dump.json")" \
  >/dev/null 2>&1
echo $? >"$scratch/windows/dump-exit"

for side in linux windows; do
  if [ -f "$scratch/$side/out/Kolvex2.dat" ]; then
    sqlite3 "$scratch/$side/out/Kolvex2.dat" .dump >"$scratch/$side/Kolvex2.sql"
  else
    echo "no Kolvex2.dat" >"$scratch/$side/Kolvex2.sql"
  fi
  if [ -f "$scratch/$side/report.json" ]; then
    jq -S 'del(.source, .target, .backup, .message)' "$scratch/$side/report.json" \
      >"$scratch/$side/report-contents.json"
  else
    echo "no report" >"$scratch/$side/report-contents.json"
  fi
  [ -f "$scratch/$side/dump.json" ] || echo "no dump" >"$scratch/$side/dump.json"
done

status=0
for file in exit Kolvex2.sql report-contents.json dump-exit dump.json; do
  if ! cmp -s "$scratch/linux/$file" "$scratch/windows/$file"; then
    echo "$source: $file differs (Linux, then Windows):"
    diff "$scratch/linux/$file" "$scratch/windows/$file" | head -n 20
    status=1
  fi
done
[ $status -ne 0 ] && { echo "Windows stderr:"; head -n 20 "$scratch/windows/stderr"; }
[ $status -eq 0 ] && echo "$source: the same, exit code $(cat "$scratch/linux/exit")"
exit $status
