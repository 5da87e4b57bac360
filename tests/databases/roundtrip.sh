#!/usr/bin/env bash
# Loads tavrinel-generate's SQL into real PostgreSQL, MariaDB and SQLite, and
# its SQLite output, reads every row back and compares it value by value with
# the same records as JSON Lines; on the bundled database and on a fixture
# whose names and streets hold what breaks naive quoting.
#
#   roundtrip.sh TAVRINEL_GENERATE BUNDLED_DATABASE [COUNT]
#
# The servers are throwaway instances in a temporary folder (servers.sh).
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 TAVRINEL_GENERATE BUNDLED_DATABASE [COUNT]" >&2
    exit 2
fi
generate=$1
bundled=$2
count=${3:-2000}
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3

source "$here/servers.sh"
servers_init
start_postgres
start_mariadb
work="$SERVERS_DIR/work"
mkdir "$work"

compare() {
    "$python" "$here/compare-rows.py" "$work/expected.jsonl" "$@"
}

load_postgresql() {
    run_psql -v ON_ERROR_STOP=1 -c 'DROP TABLE IF EXISTS people'
    run_psql -v ON_ERROR_STOP=1 -f "$1"
    run_psql --csv -c 'SELECT * FROM people' >"$work/postgresql.csv"
    compare psql-csv "$work/postgresql.csv"
}

load_mysql() {
    run_mariadb -e 'DROP DATABASE IF EXISTS roundtrip; CREATE DATABASE roundtrip'
    run_mariadb roundtrip <"$1"
    run_mariadb --batch roundtrip -e 'SELECT * FROM people' >"$work/mysql.tsv"
    compare mariadb-batch "$work/mysql.tsv"
}

load_sqlite() {
    rm -f "$work/loaded.sqlite"
    sqlite3 -bail "$work/loaded.sqlite" <"$1"
    sqlite3 -json "$work/loaded.sqlite" 'SELECT * FROM people ORDER BY rowid' >"$work/sqlite.json"
    compare sqlite-json "$work/sqlite.json"
}

roundtrip() {
    local database=$1
    local records=(--database "$database" --seed 20260101 --count "$count" --identity
        --info both --as-of 2026-01-01)
    echo "== $database"
    "$generate" "${records[@]}" --output jsonl -o "$work/expected.jsonl"
    for dialect in postgresql mysql sqlite; do
        "$generate" "${records[@]}" --output sql --dialect "$dialect" --table people \
            --create-table --batch 500 -o "$work/$dialect.sql"
        "load_$dialect" "$work/$dialect.sql"
    done
    rm -f "$work/direct.sqlite"
    "$generate" "${records[@]}" --output sqlite --table people -o "$work/direct.sqlite"
    sqlite3 -json "$work/direct.sqlite" 'SELECT * FROM people ORDER BY rowid' >"$work/direct.json"
    compare sqlite-json "$work/direct.json"
}

"$python" "$here/make-fixture.py" "$bundled" "$work/fixture.sqlite"
roundtrip "$bundled"
roundtrip "$work/fixture.sqlite"
echo "every row came back equal"
