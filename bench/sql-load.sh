#!/usr/bin/env bash
# Loading tavrinel-generate's records into databases, side by side in one
# hyperfine run each (1,000,000 records, --info both --identity):
#   SQLite:      --output sqlite -o FILE   vs  sqlite3 .import --csv of our CSV
#   PostgreSQL:  psql -f of --output sql   vs  psql \copy of our CSV
# into a throwaway PostgreSQL (tests/databases/servers.sh).
#
#   bash bench/sql-load.sh TAVRINEL_GENERATE DATABASE
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

generate=$1
database=$2
records=${RECORDS:-1000000}
command -v hyperfine >/dev/null ||
    apt-get install -y -q --no-install-recommends hyperfine >/dev/null

source "$here/tests/databases/servers.sh"
servers_init
start_postgres
work="$SERVERS_DIR/work"
mkdir "$work"
chmod 755 "$work"

options=(--database "$database" --seed 7 --count "$records" --identity --info both
    --as-of 2026-01-01)
"$generate" "${options[@]}" --output csv -o "$work/people.csv"
"$generate" "${options[@]}" --output sql --dialect postgresql --table people --create-table \
    --batch 500 -o "$work/people.sql"
# The table the SQL file creates, empty, for \copy to fill.
sed -n '/^CREATE TABLE/,/^);/p' "$work/people.sql" >"$work/create.sql"
columns=$(head -n 1 "$work/people.csv" | tr -d '\r')

psql_command="PGCLIENTENCODING=UTF8 psql -X -q -h $SERVERS_DIR/pg -U postgres -d postgres -v ON_ERROR_STOP=1"
hyperfine --warmup 1 --runs "${RUNS:-3}" --export-markdown "$work/sqlite.md" \
    --prepare "rm -f $work/ours.sqlite" \
    -n "tavrinel-generate --output sqlite" \
    "$generate ${options[*]} --output sqlite --table people -o $work/ours.sqlite" \
    --prepare "rm -f $work/shell.sqlite" \
    -n "sqlite3 .import --csv (CSV already written)" \
    "sqlite3 $work/shell.sqlite '.import --csv $work/people.csv people'"
hyperfine --warmup 1 --runs "${RUNS:-3}" --export-markdown "$work/postgresql.md" \
    --prepare "$psql_command -c 'DROP TABLE IF EXISTS people'" \
    -n "psql -f (--output sql)" "$psql_command -f $work/people.sql" \
    --prepare "$psql_command -c 'DROP TABLE IF EXISTS people' -f $work/create.sql" \
    -n "psql \\copy (our CSV)" \
    "$psql_command -c '\\copy people ($columns) from $work/people.csv with (format csv, header true)'"
cat "$work/sqlite.md" "$work/postgresql.md"
echo "rows: sqlite $(sqlite3 "$work/ours.sqlite" 'SELECT count(*) FROM people')," \
    "postgresql $(run_psql -t -A -c 'SELECT count(*) FROM people')"
