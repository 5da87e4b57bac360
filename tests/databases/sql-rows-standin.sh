#!/usr/bin/env bash
# Stands in for tavrinel-generate's --output sql and --output sqlite until the
# bulk engine writes them itself: draws the records as JSON Lines with the real
# program (TAVRINEL_GENERATE) and turns them into SQL or a SQLite table with
# the engine's SQL pieces (TAVRINEL_SQL_ROWS, tests/engine/SqlRowsDriver.cpp).
# Any other output goes straight to the real program.
set -euo pipefail

passed=() output="" file="" driver=()
while [ $# -gt 0 ]; do
    case "$1" in
    --output) output=$2; shift 2 ;;
    -o) file=$2; shift 2 ;;
    --dialect | --table | --batch) driver+=("$1" "$2"); shift 2 ;;
    --create-table | --append | --replace) driver+=("$1"); shift ;;
    *) passed+=("$1"); shift ;;
    esac
done

case "$output" in
sql)
    "$TAVRINEL_GENERATE" "${passed[@]}" --output jsonl |
        "$TAVRINEL_SQL_ROWS" "${driver[@]}" >"${file:-/dev/stdout}"
    ;;
sqlite)
    "$TAVRINEL_GENERATE" "${passed[@]}" --output jsonl |
        "$TAVRINEL_SQL_ROWS" --sqlite "$file" "${driver[@]}"
    ;;
*)
    exec "$TAVRINEL_GENERATE" "${passed[@]}" ${output:+--output "$output"} ${file:+-o "$file"}
    ;;
esac
