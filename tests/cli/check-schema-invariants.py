"""Runs every shipped schema (examples/*.yaml and the README's sample) and
checks, over every row, what its YAML promises.

    check-schema-invariants.py TAVRINEL_GENERATE DATABASE EXAMPLES_DIR README

Each run's SQLite script is loaded by the SQLite library with foreign keys
on, so every NOT NULL, UNIQUE, PRIMARY KEY and FOREIGN KEY it declares holds
or the load fails. Then queries written from the YAML, read here with PyYAML
and not with the program's reader, must find no row that breaks:
  - a date or time after as_of where the column has no `to:` (birth dates too);
  - an `after` anchor later than its date, a `before` anchor earlier;
  - a `distinct_from` ref on its other ref's row;
  - a unique or key column with a value twice;
  - a ref whose value no row of its table has, a `same_as` ref whose value is
    not that of the row its other ref picked, and anything taking its row
    from a NULL ref that is not NULL itself;
and a few checks written out by hand for each schema, so that a schema that
loses the rule that keeps them fails too.
"""
import sqlite3
import subprocess
import sys
import tempfile
from pathlib import Path

import yaml

KINDS = ("field", "sequence", "integer", "decimal", "date", "timestamp", "choice", "uuid",
         "pattern", "ref")

# Queries that must find no row, for each schema by its file's name.
BY_HAND = {
    "bank": {
        "an account opened after as_of": "SELECT id FROM accounts WHERE opened > '{as_of}'",
        "an account closed before it opened":
            "SELECT id FROM accounts WHERE closed IS NOT NULL AND closed < opened",
        "an account opened before its holder became a customer":
            "SELECT a.id FROM accounts a JOIN holders h ON h.id = a.holder_id "
            "WHERE a.opened < h.customer_since",
        "a transfer to the paying account": "SELECT id FROM transfers WHERE from_account = to_account",
        "a transfer booked before the paying account existed":
            "SELECT t.id FROM transfers t JOIN accounts a ON a.id = t.from_account "
            "WHERE t.booked < a.opened",
        "a transfer booked before the receiving account existed":
            "SELECT t.id FROM transfers t JOIN accounts a ON a.id = t.to_account "
            "WHERE t.booked < a.opened",
        "a customer before birth": "SELECT id FROM holders WHERE customer_since < born",
    },
    "shop": {
        "an order placed after as_of": "SELECT id FROM orders WHERE substr(placed, 1, 10) > '{as_of}'",
        "an order placed before its customer's first day":
            "SELECT o.id FROM orders o JOIN customers c ON c.id = o.customer_id "
            "WHERE o.placed < c.since",
    },
    "README": {
        "an account opened after as_of": "SELECT id FROM accounts WHERE opened > '{as_of}'",
        "an account closed before it opened":
            "SELECT id FROM accounts WHERE closed IS NOT NULL AND closed < opened",
        "a transfer to the paying account": "SELECT id FROM transfers WHERE from_account = to_account",
        "a transfer booked before the paying account existed":
            "SELECT t.id FROM transfers t JOIN accounts a ON a.id = t.from_account "
            "WHERE t.booked < a.opened",
    },
}


def readme_schema(readme):
    """The first YAML block of the README's --schema section."""
    text = Path(readme).read_text(encoding="utf-8")
    section = text[text.index("### Whole test databases: `--schema`"):]
    start = section.index("```yaml\n") + len("```yaml\n")
    return section[start:section.index("```\n", start)]


def kind_of(definition):
    return next(key for key in definition if key in KINDS)


def quoted(name):
    return '"' + name + '"'


class Checks:
    def __init__(self, schema):
        self.tables = schema["tables"]
        self.as_of = str(schema["as_of"])
        self.queries = []

    def add(self, what, sql):
        self.queries.append((what, sql))

    def column(self, table, name):
        return self.tables[table]["columns"][name]

    def row_of(self, table, ref):
        """A join from table's rows (t) to the rows its ref column picks (p):
        the parent table and the ON clause; None when its target is no key."""
        definition = self.column(table, ref)
        parent, target = definition["ref"].split(".")
        if definition.get("same_as"):
            return self.row_of(table, definition["same_as"])
        target_spec = self.column(parent, target)
        if not (target_spec.get("key") or target_spec.get("unique")):
            return None
        return parent, f"p.{quoted(target)} = t.{quoted(ref)}"

    def anchor(self, table, definition, written):
        """FROM and the anchor's expression, over t, the row, and p, the parent's."""
        prefix, _, name = written.rpartition(".")
        if not prefix:
            return f"{quoted(table)} t", f"t.{quoted(name)}"
        shared = definition.get("same_as")
        ref = shared if shared and self.column(table, shared)["ref"].split(".")[0] == prefix else prefix
        parent, on = self.row_of(table, ref)
        return (f"{quoted(table)} t JOIN {quoted(parent)} p ON {on}", f"p.{quoted(name)}")

    def moment(self, table, name, definition, settings):
        value = f"t.{quoted(name)}"
        if "to" not in settings:
            self.add(f"{table}.{name} after as_of",
                     f"SELECT * FROM {quoted(table)} t WHERE substr({value}, 1, 10) > '{self.as_of}'")
        for side in ("after", "before"):
            anchors = settings.get(side, [])
            for written in anchors if isinstance(anchors, list) else [anchors]:
                source, anchor = self.anchor(table, definition, written)
                broken = (f"{value} < {anchor}" if side == "after"
                          else f"substr({value}, 1, length({anchor})) > {anchor}")
                self.add(f"{table}.{name} {side} {written} not kept",
                         f"SELECT * FROM {source} WHERE {broken}")

    def ref(self, table, name, definition):
        parent, target = definition["ref"].split(".")
        value = f"t.{quoted(name)}"
        self.add(f"{table}.{name} names no row of {parent}",
                 f"SELECT * FROM {quoted(table)} t WHERE {value} IS NOT NULL AND {value} NOT IN "
                 f"(SELECT {quoted(target)} FROM {quoted(parent)} WHERE {quoted(target)} IS NOT NULL)")
        if definition.get("same_as"):
            row = self.row_of(table, definition["same_as"])
            if row:
                self.add(f"{table}.{name} is not the value of {definition['same_as']}'s row",
                         f"SELECT * FROM {quoted(table)} t JOIN {quoted(row[0])} p ON {row[1]} "
                         f"WHERE {value} IS NOT p.{quoted(target)}")
        if definition.get("distinct_from"):
            self.add(f"{table}.{name} on {definition['distinct_from']}'s row",
                     f"SELECT * FROM {quoted(table)} t WHERE {value} = t.{quoted(definition['distinct_from'])}")

    def derive(self):
        for table, declared in self.tables.items():
            for name, definition in declared["columns"].items():
                kind = kind_of(definition)
                value = f"t.{quoted(name)}"
                if kind in ("date", "timestamp"):
                    self.moment(table, name, definition, definition[kind])
                if kind == "field" and definition["field"] == "birthdate":
                    self.add(f"{table}.{name} born after as_of",
                             f"SELECT * FROM {quoted(table)} t WHERE {value} > '{self.as_of}'")
                if kind == "ref":
                    self.ref(table, name, definition)
                if definition.get("unique") or definition.get("key"):
                    self.add(f"{table}.{name} holds a value twice",
                             f"SELECT {value} FROM {quoted(table)} t WHERE {value} IS NOT NULL "
                             f"GROUP BY {value} HAVING count(*) > 1")
                for link in (definition.get("same_as"), definition.get("person")):
                    if link:
                        self.add(f"{table}.{name} has a value where {link} is NULL",
                                 f"SELECT * FROM {quoted(table)} t "
                                 f"WHERE t.{quoted(link)} IS NULL AND {value} IS NOT NULL")


def check(name, path, generate, database, scale):
    schema = yaml.safe_load(Path(path).read_text(encoding="utf-8"))
    script = subprocess.run(
        [generate, "--schema", str(path), "--database", database, "--output", "sql",
         "--dialect", "sqlite", "--count-scale", scale, "--quiet"],
        check=True, capture_output=True).stdout.decode("utf-8")
    db = sqlite3.connect(":memory:")
    db.execute("PRAGMA foreign_keys = ON")
    db.executescript(script)
    problems = [f"{name}: a row whose foreign key points nowhere: {row}"
                for row in db.execute("PRAGMA foreign_key_check")]
    checks = Checks(schema)
    checks.derive()
    for what, sql in BY_HAND.get(name, {}).items():
        checks.add(what, sql.format(as_of=checks.as_of))
    for what, sql in checks.queries:
        try:
            rows = db.execute(sql).fetchall()
        except sqlite3.Error as error:
            problems.append(f"{name}: {what}: {error}")
            continue
        if rows:
            problems.append(f"{name}: {what}, in {len(rows)} rows, such as {rows[0]}")
    counted = {table: db.execute(f"SELECT count(*) FROM {quoted(table)}").fetchone()[0]
               for table in schema["tables"]}
    print(f"{name}: {len(checks.queries)} checks over {counted}")
    return problems


def main():
    generate, database, examples, readme = sys.argv[1:]
    problems = []
    schemas = [(path.stem, path, "1") for path in sorted(Path(examples).glob("*.yaml"))]
    if sorted(name for name, _, _ in schemas) != sorted(set(BY_HAND) - {"README"}):
        problems.append(f"the examples {[name for name, _, _ in schemas]} need their checks by hand")
    with tempfile.TemporaryDirectory() as work:
        sample = Path(work) / "README.yaml"
        sample.write_text(readme_schema(readme), encoding="utf-8")
        schemas.append(("README", sample, "0.01"))
        for name, path, scale in schemas:
            problems += check(name, path, generate, database, scale)
    for problem in problems:
        print(problem, file=sys.stderr)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
