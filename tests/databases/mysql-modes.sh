#!/usr/bin/env bash
# Loads tavrinel-generate's MySQL script into a real MariaDB server under each
# sql_mode a server may be set to, reads every row back and compares it with
# the JSON Lines of the same records, and checks that the session has its own
# mode back at the end. The records come from a fixture whose names and
# streets hold quotes, backslashes and text beyond ASCII.
#
# A schema run's script (the bank example, with its keys) loads too.
#
#   mysql-modes.sh TAVRINEL_GENERATE BUNDLED_DATABASE
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 TAVRINEL_GENERATE BUNDLED_DATABASE" >&2
    exit 2
fi
generate=$1
bundled=$2
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3

source "$here/servers.sh"
servers_init
start_mariadb
work="$SERVERS_DIR/work"
mkdir "$work"

"$python" "$here/make-fixture.py" "$bundled" "$work/fixture.sqlite"
records=(--database "$work/fixture.sqlite" --seed 20261215 --count 300 --identity --info both
    --as-of 2026-01-01)
"$generate" "${records[@]}" --output jsonl -o "$work/expected.jsonl"
"$generate" "${records[@]}" --output sql --dialect mysql --table people --create-table \
    --batch 70 -o "$work/people.sql"
examples="$here/../../examples"
"$generate" --database "$bundled" --schema "$examples/bank.yaml" --count-scale 0.2 \
    --output sql --dialect mysql -o "$work/bank.sql"

# The server's own default first, then the modes that change how text reads,
# and MariaDB's modes that read as other servers do.
modes=(DEFAULT NO_BACKSLASH_ESCAPES ANSI_QUOTES ANSI TRADITIONAL
    NO_BACKSLASH_ESCAPES,ANSI_QUOTES,STRICT_ALL_TABLES ORACLE MSSQL)
failed=0
for mode in "${modes[@]}"; do
    run_mariadb -e "SET GLOBAL sql_mode = $([ "$mode" = DEFAULT ] && echo DEFAULT || echo "'$mode'");
        DROP DATABASE IF EXISTS modes; CREATE DATABASE modes"
    expected_mode=$(run_mariadb --batch --skip-column-names -e 'SELECT @@GLOBAL.sql_mode')
    # A new session takes the server's mode; after the script it must have it again.
    if ! left_mode=$( (cat "$work/people.sql"; echo 'SELECT @@SESSION.sql_mode;') |
        run_mariadb --batch --skip-column-names modes 2>"$work/load.err"); then
        echo "sql_mode $mode: the script does not load: $(cat "$work/load.err")" >&2
        failed=1
        continue
    fi
    if [ "$left_mode" != "$expected_mode" ]; then
        echo "sql_mode $mode: the session is left with \"$left_mode\"" >&2
        failed=1
    fi
    if ! (cat "$work/bank.sql"; echo 'SELECT COUNT(*) FROM transfers;') |
        run_mariadb --batch --skip-column-names modes >"$work/bank.count" 2>"$work/load.err" ||
        [ "$(cat "$work/bank.count")" != 1000 ]; then
        echo "sql_mode $mode: the bank schema does not load: $(cat "$work/load.err")" >&2
        failed=1
    fi
    run_mariadb --batch modes -e 'SELECT * FROM people' >"$work/mysql.tsv"
    if ! "$python" "$here/compare-rows.py" "$work/expected.jsonl" mariadb-batch "$work/mysql.tsv"
    then
        echo "sql_mode $mode: the rows came back changed" >&2
        failed=1
    fi
done
run_mariadb -e 'SET GLOBAL sql_mode = DEFAULT'
[ "$failed" -eq 0 ] && echo "every row came back equal under every sql_mode"
exit "$failed"
