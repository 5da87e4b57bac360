"""Compares the rows a server gives back with the JSON Lines records they were
made from, value by value: in the order they were inserted for SQLite (rowid
order), as sorted multisets for PostgreSQL and MariaDB, whose tables keep no
insertion order (PostgreSQL fills free space in earlier pages).

    compare-rows.py EXPECTED.jsonl FORMAT ACTUAL

FORMAT: psql-csv (psql --csv), mariadb-batch (mariadb --batch, escaped tab
separated), sqlite-json (sqlite3 -json, which keeps integers numbers).
"""
import csv
import json
import sys


def read_expected(path):
    with open(path, encoding="utf-8", newline="") as lines:
        return [json.loads(line) for line in lines.read().split("\n") if line]


def read_psql_csv(path):
    with open(path, encoding="utf-8", newline="") as text:
        return list(csv.DictReader(text))


def unescape_mariadb(field):
    escapes = {"n": "\n", "t": "\t", "0": "\0", "\\": "\\"}
    out, i = [], 0
    while i < len(field):
        if field[i] == "\\" and i + 1 < len(field):
            out.append(escapes.get(field[i + 1], field[i + 1]))
            i += 2
        else:
            out.append(field[i])
            i += 1
    return "".join(out)


def read_mariadb_batch(path):
    with open(path, "rb") as raw:
        # Only LF ends a row: a CR inside a value comes out as it is.
        lines = [line for line in raw.read().decode("utf-8").split("\n") if line]
    header = lines[0].split("\t")
    return [dict(zip(header, map(unescape_mariadb, line.split("\t")))) for line in lines[1:]]


def read_sqlite_json(path):
    with open(path, encoding="utf-8") as text:
        content = text.read().strip()
    return json.loads(content) if content else []


def row_key(record):
    return [(key, str(record[key])) for key in sorted(record)]


def main():
    expected_path, form, actual_path = sys.argv[1:4]
    expected = read_expected(expected_path)
    typed = form == "sqlite-json"
    if typed:
        actual = read_sqlite_json(actual_path)
    else:
        actual = read_psql_csv(actual_path) if form == "psql-csv" else read_mariadb_batch(actual_path)
    if not expected:
        sys.exit(f"{expected_path}: no records")
    if not typed:
        expected = sorted(expected, key=row_key)
        actual = sorted(actual, key=row_key)
    if len(actual) != len(expected):
        sys.exit(f"{actual_path}: {len(actual)} rows, expected {len(expected)}")
    for number, (want, got) in enumerate(zip(expected, actual), 1):
        if set(want) != set(got):
            sys.exit(f"{actual_path}: columns {sorted(got)}, expected {sorted(want)}")
        for key in want:
            # SQLite keeps each value's type: an age must come back an
            # integer, everything else text.
            wanted_type = int if key == "age" else str
            if str(want[key]) != str(got[key]) or (typed and type(got[key]) is not wanted_type):
                sys.exit(f"{actual_path}: row {number}, {key}: {got[key]!r}, expected {want[key]!r}")
    print(f"{actual_path}: {len(actual)} rows equal")


if __name__ == "__main__":
    main()
