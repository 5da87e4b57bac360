"""Checks a schema run loaded into a database against the run itself.

    compare-schema.py rows EXPECTED_DIR FORM ACTUAL_DIR
        Every TABLE.jsonl in EXPECTED_DIR (the run's JSON Lines) against
        ACTUAL_DIR/TABLE.json, the rows the database gives back as JSON: one
        object a line (PostgreSQL row_to_json, MariaDB JSON_OBJECT) or one
        array (sqlite3 -json). The same tables, the same number of rows and
        the same rows, value by value, as multisets: the servers keep no
        insertion order. FORM: postgresql, mariadb or sqlite.

    compare-schema.py constraints SCHEMA LISTING
        The constraints a database holds, one a line ("orders FOREIGN KEY
        (customer_id) REFERENCES customers (id)", "customers NULLABLE (note)"
        for a column without NOT NULL), against those the schema declares
        (shop, bank: the examples; kinds, textkeys: schema-loads.sh's own).

Only what a database legitimately changes is normalised: numbers compare as
decimals (12.50 is 12.5; SQLite keeps them as REAL), PostgreSQL's JSON writes
a timestamp with a T. A number must stay a number and text text.
"""
import collections
import json
import re
import sys
from decimal import Decimal
from pathlib import Path

# What each schema's script declares, written out by hand from the YAML so
# that a script that loses a constraint fails.
DECLARED = {
    "shop": """
        customers PRIMARY KEY (id)
        customers UNIQUE (email)
        customers NULLABLE (note)
        products PRIMARY KEY (sku)
        orders PRIMARY KEY (id)
        orders UNIQUE (number)
        orders FOREIGN KEY (customer_id) REFERENCES customers (id)
        order_lines PRIMARY KEY (id)
        order_lines FOREIGN KEY (order_id) REFERENCES orders (id)
        order_lines FOREIGN KEY (product) REFERENCES products (sku)
    """,
    "bank": """
        holders PRIMARY KEY (id)
        holders UNIQUE (national_id)
        holders UNIQUE (telephone)
        accounts PRIMARY KEY (id)
        accounts FOREIGN KEY (holder_id) REFERENCES holders (id)
        accounts NULLABLE (closed)
        transfers PRIMARY KEY (id)
        transfers FOREIGN KEY (from_account) REFERENCES accounts (id)
        transfers FOREIGN KEY (to_account) REFERENCES accounts (id)
        transfers NULLABLE (reference)
    """,
    "kinds": """
        people PRIMARY KEY (email)
        people UNIQUE (code)
        people NULLABLE (later)
        visits PRIMARY KEY (n)
        visits FOREIGN KEY (who) REFERENCES people (email)
        visits NULLABLE (tag)
    """,
    "textkeys": """
        codes PRIMARY KEY (code)
        codes UNIQUE (wide)
        uses PRIMARY KEY (n)
        uses FOREIGN KEY (code) REFERENCES codes (code)
        long_keys PRIMARY KEY (k)
        long_refs PRIMARY KEY (id)
        long_refs FOREIGN KEY (k) REFERENCES long_keys (k)
    """,
}

WIDE_DECIMAL = re.compile(r"-?\d+\.\d+")
PG_TIMESTAMP = re.compile(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d")


def canonical(value, form):
    if value is None:
        return ("null", "")
    if isinstance(value, bool):
        return ("bool", str(value))
    if isinstance(value, float):
        # A REAL read back: its shortest text is the decimal that went in.
        value = Decimal(repr(value))
    if isinstance(value, (int, Decimal)):
        return ("number", str(Decimal(value).normalize()))
    if form == "sqlite" and WIDE_DECIMAL.fullmatch(value):
        # SQLite holds a decimal column of more than 15 digits as TEXT, which
        # keeps every digit a double would lose. (No text of these schemas
        # looks like a decimal.)
        return ("number", str(Decimal(value).normalize()))
    if form == "postgresql" and PG_TIMESTAMP.fullmatch(value):
        value = value.replace("T", " ")
    return ("text", value)


def row_of(record, form):
    return tuple(sorted((key, canonical(value, form)) for key, value in record.items()))


def read_expected(path):
    with open(path, encoding="utf-8") as lines:
        return [json.loads(line, parse_float=Decimal) for line in lines if line.strip()]


def read_actual(path, form):
    # SQLite's REAL comes back as a float; the servers' decimals exactly.
    parse_float = float if form == "sqlite" else Decimal
    text = Path(path).read_text(encoding="utf-8").strip()
    if text.startswith("["):
        return json.loads(text, parse_float=parse_float)
    return [json.loads(line, parse_float=parse_float) for line in text.split("\n") if line]


def shown(row):
    return "{" + ", ".join(f"{key}: {value[1] if value[0] != 'null' else 'null'}"
                           for key, value in row) + "}"


def compare_table(table, expected_path, form, actual_path):
    expected = read_expected(expected_path)
    actual = read_actual(actual_path, form)
    if not expected:
        return [f"{table}: the run wrote no rows"]
    if len(actual) != len(expected):
        return [f"{table}: {len(actual)} rows, expected {len(expected)}"]
    columns = set(expected[0])
    for record in actual:
        if set(record) != columns:
            return [f"{table}: columns {sorted(record)}, expected {sorted(columns)}"]
    want = collections.Counter(row_of(record, form) for record in expected)
    got = collections.Counter(row_of(record, form) for record in actual)
    problems = []
    for row in list((got - want).elements())[:3]:
        problems.append(f"{table}: read back {shown(row)}, which the run did not write")
    for row in list((want - got).elements())[:3]:
        problems.append(f"{table}: the run wrote {shown(row)}, not read back")
    if not problems:
        print(f"{table}: {len(actual)} rows equal")
    return problems


def rows(expected_dir, form, actual_dir):
    expected = {path.stem: path for path in Path(expected_dir).glob("*.jsonl")}
    actual = {path.stem: path for path in Path(actual_dir).glob("*.json")}
    if set(actual) != set(expected):
        return [f"tables {sorted(actual)}, expected {sorted(expected)}"]
    problems = []
    for table in sorted(expected):
        problems += compare_table(table, expected[table], form, actual[table])
    return problems


def constraints(example, listing):
    want = {" ".join(line.split()) for line in DECLARED[example].strip().splitlines()}
    with open(listing, encoding="utf-8") as lines:
        got = {" ".join(line.split()) for line in lines if line.strip()}
    problems = [f"missing constraint: {line}" for line in sorted(want - got)]
    problems += [f"constraint not declared by the example: {line}" for line in sorted(got - want)]
    if not problems:
        print(f"{listing}: {len(got)} constraints as declared")
    return problems


def main():
    command, *arguments = sys.argv[1:]
    problems = rows(*arguments) if command == "rows" else constraints(*arguments)
    for problem in problems:
        print(problem, file=sys.stderr)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
