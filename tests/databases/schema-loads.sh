#!/usr/bin/env bash
# shellcheck disable=SC2034 # the *_refused lists are read through a nameref
# Loads each example schema's SQL into real PostgreSQL, MariaDB and SQLite
# with every constraint switched on, and its --output sqlite file, then checks
# that the constraints the script declares are there and live, and that every
# table reads back equal to the JSON Lines of the same run. A third schema,
# written here, adds the column kinds the examples leave out and text that
# breaks naive quoting; a fourth, keys that differ only in letter case,
# accents or trailing spaces, and keys too long for VARCHAR(255).
#
#   schema-loads.sh TAVRINEL_GENERATE BUNDLED_DATABASE EXAMPLES_DIR [COUNT_SCALE]
#
# The servers are throwaway instances in a temporary folder (servers.sh).
set -euo pipefail

if [ $# -lt 3 ]; then
    echo "usage: $0 TAVRINEL_GENERATE BUNDLED_DATABASE EXAMPLES_DIR [COUNT_SCALE]" >&2
    exit 2
fi
generate=$1
bundled=$2
examples=$3
scale=${4:-1}
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3

source "$here/servers.sh"
servers_init
start_postgres
start_mariadb
work="$SERVERS_DIR/work"
mkdir "$work"

# Statements each database must refuse once an example is loaded, as
# "what breaks|statement": a row pointing nowhere, a parent row still pointed
# at, a repeated key or unique value, a null where NOT NULL is declared.
# (check_refused reads them by name.)
shop_refused=(
    "foreign key|UPDATE order_lines SET order_id = '00000000-0000-4000-8000-000000000000'"
    "foreign key|DELETE FROM customers"
    "unique|UPDATE customers SET email = 'same@example.com'"
    "unique|UPDATE order_lines SET id = 1"
    "not null|UPDATE customers SET first_name = NULL"
)
bank_refused=(
    "foreign key|UPDATE transfers SET to_account = -1"
    "foreign key|DELETE FROM holders"
    "unique|UPDATE holders SET telephone = '+48000000000'"
    "unique|UPDATE transfers SET id = 'TX1'"
    "not null|UPDATE accounts SET iban = NULL"
)

kinds_refused=(
    "foreign key|UPDATE visits SET who = 'nobody@example.com'"
    "foreign key|DELETE FROM people"
    "unique|UPDATE people SET code = 'P-same'"
    "unique|UPDATE visits SET n = 1"
    "not null|UPDATE people SET word = NULL"
)

textkeys_refused=(
    "foreign key|UPDATE uses SET code = 'zz'"
    "foreign key|DELETE FROM long_keys"
    "unique|UPDATE codes SET wide = 'same'"
    "unique|UPDATE long_refs SET id = 1"
    "not null|UPDATE codes SET wide = NULL"
)

# What each database says when it refuses for that reason.
refusal_pattern() {
    case $1 in
    "foreign key") echo 'foreign key constraint' ;;
    unique) echo 'duplicate key|duplicate entry|unique constraint failed' ;;
    "not null") echo 'not-null constraint|cannot be null|not null constraint failed' ;;
    esac
}

# check_refused EXAMPLE DATABASE_NAME RUN...: every statement of the
# example's list, run by RUN STATEMENT, fails for its own reason.
check_refused() {
    local example=$1 where=$2
    shift 2
    local -n refused="${example}_refused"
    local case reason statement
    for case in "${refused[@]}"; do
        reason=${case%%|*}
        statement=${case#*|}
        if "$@" "$statement" >"$work/refused.out" 2>&1; then
            echo "$where: $statement was accepted: the $reason constraint is not live" >&2
            exit 1
        fi
        if ! grep -Eiq "$(refusal_pattern "$reason")" "$work/refused.out"; then
            echo "$where: $statement failed, but not on a $reason constraint:" >&2
            cat "$work/refused.out" >&2
            exit 1
        fi
    done
    echo "$where: ${#refused[@]} statements refused by their constraints"
}

compare_rows() {
    "$python" "$here/compare-schema.py" rows "$1/jsonl" "$2" "$3"
}

compare_constraints() {
    "$python" "$here/compare-schema.py" constraints "$1" "$2"
}

tables_of() {
    local path
    for path in "$1"/jsonl/*.jsonl; do
        basename "$path" .jsonl
    done
}

# Nothing in a script may switch a constraint off for its load. Statements
# start a line; rows start with "(", so no value can match.
check_nothing_switched_off() {
    local switch='^(SET .*(foreign_key_checks|unique_checks|session_replication_role)|ALTER TABLE .*DISABLE TRIGGER|PRAGMA)'
    if grep -Eiq "$switch" "$1"; then
        echo "$1 switches constraint checks: $(grep -Ei -m 1 "$switch" "$1")" >&2
        exit 1
    fi
}

load_postgresql() {
    local example=$1 run=$2
    local read_back="$run/postgresql"
    check_nothing_switched_off "$run/postgresql.sql"
    run_psql -v ON_ERROR_STOP=1 -c "CREATE DATABASE $example"
    run_psql -v ON_ERROR_STOP=1 -d "$example" -f "$run/postgresql.sql"
    mkdir "$read_back"
    for table in $(tables_of "$run"); do
        run_psql -v ON_ERROR_STOP=1 -d "$example" -At \
            -c "SELECT row_to_json(t) FROM \"$table\" t" >"$read_back/$table.json"
    done
    compare_rows "$run" postgresql "$read_back"
    run_psql -v ON_ERROR_STOP=1 -d "$example" -At >"$run/postgresql.constraints" <<'SQL'
SELECT c.table_name || ' ' || c.constraint_type || ' (' || k.column_name || ')' ||
       CASE WHEN c.constraint_type = 'FOREIGN KEY'
            THEN ' REFERENCES ' || r.table_name || ' (' || r.column_name || ')' ELSE '' END
FROM information_schema.table_constraints c
JOIN information_schema.key_column_usage k
  ON k.constraint_schema = c.constraint_schema AND k.table_name = c.table_name
 AND k.constraint_name = c.constraint_name
LEFT JOIN information_schema.constraint_column_usage r
  ON r.constraint_schema = c.constraint_schema AND r.constraint_name = c.constraint_name
WHERE c.table_schema = 'public' AND c.constraint_type IN ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY')
UNION ALL
SELECT table_name || ' NULLABLE (' || column_name || ')' FROM information_schema.columns
WHERE table_schema = 'public' AND is_nullable = 'YES';
SQL
    compare_constraints "$example" "$run/postgresql.constraints"
    check_refused "$example" "PostgreSQL $example" run_psql -v ON_ERROR_STOP=1 -d "$example" -c
}

load_mysql() {
    local example=$1 run=$2
    local read_back="$run/mariadb"
    check_nothing_switched_off "$run/mysql.sql"
    run_mariadb -e "CREATE DATABASE $example"
    # The server's default, which the load must keep: checks on.
    local checks
    checks=$( (cat "$run/mysql.sql"; echo 'SELECT @@foreign_key_checks, @@unique_checks;') |
        run_mariadb --batch --skip-column-names "$example")
    if [ "$checks" != "$(printf '1\t1')" ]; then
        echo "MariaDB $example: foreign_key_checks and unique_checks after the load: $checks" >&2
        exit 1
    fi
    mkdir "$read_back"
    local columns
    for table in $(tables_of "$run"); do
        columns=$(run_mariadb --batch --skip-column-names "$example" -e "
            SELECT GROUP_CONCAT(CONCAT(QUOTE(COLUMN_NAME), ', \`', COLUMN_NAME, '\`')
                                ORDER BY ORDINAL_POSITION SEPARATOR ', ')
            FROM information_schema.COLUMNS
            WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = '$table'")
        run_mariadb --batch --raw --skip-column-names "$example" \
            -e "SELECT JSON_OBJECT($columns) FROM \`$table\`" >"$read_back/$table.json"
    done
    compare_rows "$run" mariadb "$read_back"
    run_mariadb --batch --skip-column-names "$example" >"$run/mariadb.constraints" <<'SQL'
SELECT CONCAT(c.TABLE_NAME, ' ', c.CONSTRAINT_TYPE, ' (', k.COLUMN_NAME, ')',
              IF(c.CONSTRAINT_TYPE = 'FOREIGN KEY',
                 CONCAT(' REFERENCES ', k.REFERENCED_TABLE_NAME, ' (', k.REFERENCED_COLUMN_NAME, ')'),
                 ''))
FROM information_schema.TABLE_CONSTRAINTS c
JOIN information_schema.KEY_COLUMN_USAGE k
  ON k.CONSTRAINT_SCHEMA = c.CONSTRAINT_SCHEMA AND k.TABLE_NAME = c.TABLE_NAME
 AND k.CONSTRAINT_NAME = c.CONSTRAINT_NAME
WHERE c.CONSTRAINT_SCHEMA = DATABASE()
  AND c.CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY')
UNION ALL
SELECT CONCAT(TABLE_NAME, ' NULLABLE (', COLUMN_NAME, ')') FROM information_schema.COLUMNS
WHERE TABLE_SCHEMA = DATABASE() AND IS_NULLABLE = 'YES';
SQL
    compare_constraints "$example" "$run/mariadb.constraints"
    check_refused "$example" "MariaDB $example" run_mariadb "$example" -e
}

# check_sqlite EXAMPLE RUN FILE NAME: a SQLite file with the example in it.
check_sqlite() {
    local example=$1 run=$2 file=$3 name=$4
    local problems
    problems=$(sqlite3 -bail "$file" 'PRAGMA foreign_keys=ON; PRAGMA foreign_key_check;')
    if [ -n "$problems" ]; then
        echo "$name $example: rows whose foreign key points nowhere:" >&2
        echo "$problems" | head -n 5 >&2
        exit 1
    fi
    problems=$(sqlite3 -bail "$file" 'PRAGMA integrity_check;')
    if [ "$problems" != ok ]; then
        echo "$name $example: integrity_check: $problems" >&2
        exit 1
    fi
    local read_back="$run/$name"
    mkdir "$read_back"
    for table in $(tables_of "$run"); do
        sqlite3 -bail -json "$file" "SELECT * FROM \"$table\"" >"$read_back/$table.json"
    done
    compare_rows "$run" sqlite "$read_back"
    sqlite3 -bail "$file" >"$run/$name.constraints" <<'SQL'
SELECT m.name || ' PRIMARY KEY (' || c.name || ')'
FROM sqlite_schema m, pragma_table_info(m.name) c WHERE m.type = 'table' AND c.pk > 0
UNION ALL
SELECT m.name || ' UNIQUE (' || i.name || ')'
FROM sqlite_schema m, pragma_index_list(m.name) l, pragma_index_info(l.name) i
WHERE m.type = 'table' AND l.origin = 'u'
UNION ALL
SELECT m.name || ' FOREIGN KEY (' || f."from" || ') REFERENCES ' || f."table" || ' (' || f."to" || ')'
FROM sqlite_schema m, pragma_foreign_key_list(m.name) f WHERE m.type = 'table'
UNION ALL
SELECT m.name || ' NULLABLE (' || c.name || ')'
FROM sqlite_schema m, pragma_table_info(m.name) c WHERE m.type = 'table' AND c."notnull" = 0;
SQL
    compare_constraints "$example" "$run/$name.constraints"
    check_refused "$example" "$name $example" sqlite_with_foreign_keys "$file"
}

sqlite_with_foreign_keys() {
    sqlite3 -bail "$1" "PRAGMA foreign_keys=ON; $2"
}

load_sqlite() {
    local example=$1 run=$2
    check_nothing_switched_off "$run/sqlite.sql"
    (echo 'PRAGMA foreign_keys=ON;'; cat "$run/sqlite.sql") | sqlite3 -bail "$run/loaded.sqlite"
    check_sqlite "$example" "$run" "$run/loaded.sqlite" sqlite-script
}

cat >"$work/kinds.yaml" <<'YAML'
seed: 3
as_of: 2026-12-15
tables:
  people:
    count: 300
    columns:
      email:  {field: email, unique: true, key: true}
      age:    {field: age}
      born:   {field: birthdate}
      score:  {integer: {min: -1000000, max: 1000000, distribution: normal}}
      ratio:  {decimal: {min: -0.5, max: 0.5, scale: 4}}
      big:    {decimal: {min: -99999999.99, max: 99999999.99, scale: 2, distribution: zipf}}
      wide:   {decimal: {min: 0, max: 10000000000000, scale: 4}}
      word:   {choice: ["O'Brien", 'back\slash', "ünïcode 😀", "two\nlines", "car\rriage",
                        "tab\there", "quote\"d", "$(name)", "NULL", ""]}
      joined: {timestamp: {from: 2000-01-01, to: 2026-12-15 23:59:59}}
      later:  {timestamp: {after: joined, within_days: 30}, null: 0.3}
      code:   {pattern: "P-{sequence:04}-{letters:2}", unique: true}
  visits:
    count: 900
    columns:
      n:        {sequence: {start: -5, step: 3}, key: true}
      who:      {ref: people.email, pick: zipf}
      who_age:  {ref: people.age, same_as: who}
      who_code: {ref: people.code, same_as: who}
      visited:  {date: {after: people.born, within_days: 20000}, same_as: who}
      tag:      {uuid: {}, null: 0.5}
      amount:   {ref: people.big, same_as: who}
YAML

# Unique choices that only a binary, NO PAD comparison keeps apart; a key of
# 700 characters that a foreign key points at; unique text of 5,000.
"$python" - "$work/textkeys.yaml" <<'PY'
import json, sys
wide = ["y" * 4999 + c for c in "abcdefgh"]
long_keys = ["k" * 699 + c for c in ("a", "A", "é")]
schema = f"""seed: 4
as_of: 2026-12-15
tables:
  codes:
    count: 8
    columns:
      code: {{choice: {json.dumps(["a", "A", "e", "é", "x", "x ", "ß", "ss"], ensure_ascii=False)}, unique: true, key: true}}
      wide: {{choice: {json.dumps(wide)}, unique: true}}
  uses:
    count: 60
    columns:
      n:    {{sequence: {{}}, key: true}}
      code: {{ref: codes.code}}
      wide: {{ref: codes.wide, same_as: code}}
  long_keys:
    count: 3
    columns:
      k: {{choice: {json.dumps(long_keys, ensure_ascii=False)}, unique: true, key: true}}
  long_refs:
    count: 30
    columns:
      id: {{sequence: {{}}, key: true}}
      k:  {{ref: long_keys.k}}
"""
open(sys.argv[1], "w", encoding="utf-8").write(schema)
PY

for example in shop bank kinds textkeys; do
    echo "== $example"
    run="$work/$example"
    mkdir "$run"
    schema="$examples/$example.yaml"
    [ -f "$schema" ] || schema="$work/$example.yaml"
    records=(--schema "$schema" --database "$bundled" --count-scale "$scale")
    "$generate" "${records[@]}" --output jsonl -o "$run/jsonl"
    for dialect in postgresql mysql sqlite; do
        "$generate" "${records[@]}" --output sql --dialect "$dialect" -o "$run/$dialect.sql"
        "load_$dialect" "$example" "$run"
    done
    "$generate" "${records[@]}" --output sqlite -o "$run/direct.sqlite"
    check_sqlite "$example" "$run" "$run/direct.sqlite" output-sqlite
done
echo "every schema loaded with its constraints and came back equal"
