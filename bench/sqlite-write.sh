#!/usr/bin/env bash
# Rows straight into a SQLite file through TSqliteTableWriter against the
# sqlite3 shell importing the same rows from CSV, side by side in one
# hyperfine run (1,000,000 records of 18 columns by default).
#
#   bash bench/sqlite-write.sh [build-dir]   (needs -DTAVRINEL_BUILD_BENCHMARKS=ON)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
bench=$PWD/$build/bin/sqlite_write_bench
records=${RECORDS:-1000000}
[ -x "$bench" ] || { echo "build $bench first (target sqlite_write_bench)" >&2; exit 1; }
command -v hyperfine >/dev/null ||
    apt-get install -y -q --no-install-recommends hyperfine sqlite3 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" csv "$records" "$work/people.csv"
schema="CREATE TABLE people(category TEXT, gender TEXT, given_name TEXT, middle_initial TEXT,
    surname TEXT, name TEXT, street TEXT, city TEXT, state TEXT, postcode TEXT, country TEXT,
    telephone TEXT, email TEXT, username TEXT, birthdate TEXT, age INTEGER, phone_e164 TEXT,
    country_code TEXT);"

hyperfine --warmup 1 --runs "${RUNS:-5}" --export-markdown "$work/result.md" \
    --prepare "rm -f $work/writer.sqlite" \
    -n "TSqliteTableWriter" "$bench insert $records $work/writer.sqlite" \
    --prepare "rm -f $work/shell.sqlite && sqlite3 $work/shell.sqlite '$schema'" \
    -n "sqlite3 .import --csv" "sqlite3 $work/shell.sqlite '.import --csv --skip 1 $work/people.csv people'"
cat "$work/result.md"
sqlite3 "$work/writer.sqlite" 'SELECT count(*) FROM people'
sqlite3 "$work/shell.sqlite" 'SELECT count(*) FROM people'
