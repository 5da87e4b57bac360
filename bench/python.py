#!/usr/bin/python3
"""The Python module side by side with Python Faker, Python's own floor and
the command line, in one run (absolute times drift on a shared machine; the
ratios are what to read).

    PYTHONPATH=build/release/python bench/python.py build/release/bin/tavrinel-generate \\
        build/release/bin/Tavrinel.sqlite [records]

1. N records of name, address, telephone, e-mail and birth date as a list of
   dicts: tavrinel's records(); Faker making the same fields (timed on
   N/50 records and scaled, it is slow); a comprehension building the same
   dicts from ready-made strings, the floor of Python itself; and
   tavrinel-generate writing the same records as JSON Lines to /dev/null.
   records() shares one object between equal values (a city, a name), which
   makes the comprehension slower too: it is timed on those values and on a
   copy of each.
2. gen.dataframe(N, identity=True) against pandas.read_csv of the same
   records written as CSV by tavrinel-generate.
"""

import datetime
import gc
import os
import subprocess
import sys
import tempfile
import time

import tavrinel

COLUMNS = "name,street,city,state,postcode,country,telephone,email,birthdate"
AS_OF = "2026-12-15"


def best_of(runs, work):
    best = float("inf")
    for _ in range(runs):
        gc.collect()
        started = time.perf_counter()
        result = work()
        best = min(best, time.perf_counter() - started)
        del result
    return best


def copy(value):
    """An equal value that is another object."""
    if isinstance(value, str):
        return value.encode().decode()
    if isinstance(value, datetime.date):
        return datetime.date(value.year, value.month, value.day)
    return value


def faker_seconds(count):
    try:
        import faker
    except ImportError:
        return None
    fake = faker.Faker()
    fake.seed(1) if hasattr(fake, "seed") else None

    def make():
        return [{"name": fake.name(), "address": fake.address(),
                 "telephone": fake.phone_number(), "email": fake.email(),
                 "birthdate": fake.date_of_birth()} for _ in range(count)]

    return best_of(1, make)


def main():
    program, database = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 1_000_000
    gen = tavrinel.Generator(seed=42, as_of=AS_OF, database=database)
    keys = COLUMNS.split(",")

    ours = best_of(3, lambda: gen.records(count, columns=COLUMNS))
    ready = gen.records(count, columns=COLUMNS)
    values = [[record[key] for record in ready] for key in keys]
    del ready
    name, street, city, state, postcode, country, telephone, email, birthdate = values

    def comprehension():
        return [{"name": a, "street": b, "city": c, "state": d, "postcode": e, "country": f,
                 "telephone": g, "email": h, "birthdate": i}
                for a, b, c, d, e, f, g, h, i in zip(name, street, city, state, postcode,
                                                     country, telephone, email, birthdate)]

    floor = best_of(3, comprehension)
    # records() hands out one object for equal values; the comprehension's
    # time depends on that, so it is timed on a copy of each value too.
    values = [[copy(value) for value in column] for column in values]
    name, street, city, state, postcode, country, telephone, email, birthdate = values
    unshared_floor = best_of(3, comprehension)
    del values, name, street, city, state, postcode, country, telephone, email, birthdate

    def command_line():
        subprocess.run([program, "--database", database, "--as-of", AS_OF, "--seed", "42",
                        "--count", str(count), "--output", "jsonl", "--columns", COLUMNS,
                        "-o", "/dev/null"], check=True)

    cli = best_of(3, command_line)
    faker_count = max(1, count // 50)
    faker = faker_seconds(faker_count)

    print(f"{count:,} records of {COLUMNS} as a list of dicts (best of 3):")
    print(f"  tavrinel records()           {ours:8.3f} s  {count / ours:12,.0f} records/s")
    print(f"  Python comprehension floor   {floor:8.3f} s  records() / floor = {ours / floor:.2f}")
    print(f"    the same, values unshared  {unshared_floor:8.3f} s  "
          f"records() / floor = {ours / unshared_floor:.2f}")
    print(f"  tavrinel-generate jsonl      {cli:8.3f} s  records() / command line = {ours / cli:.2f}")
    if faker is not None:
        scaled = faker * count / faker_count
        print(f"  Faker ({faker_count:,} records, scaled) {scaled:8.1f} s  "
              f"{faker_count / faker:12,.0f} records/s; Faker / records() = {scaled / ours:.0f}")
    else:
        print("  Faker: not installed (Debian: python3-fake-factory)")

    try:
        import pandas
    except ImportError:
        print("pandas not installed (Debian: python3-pandas): no DataFrame comparison")
        return
    with tempfile.TemporaryDirectory() as folder:
        csv = os.path.join(folder, "people.csv")
        subprocess.run([program, "--database", database, "--as-of", AS_OF, "--seed", "42",
                        "--count", str(count), "--output", "csv", "--identity", "-o", csv],
                       check=True)
        frame = best_of(3, lambda: gen.dataframe(count, identity=True))
        read = best_of(3, lambda: pandas.read_csv(csv, keep_default_na=False))
    print(f"{count:,} records with --identity as a pandas DataFrame (best of 3):")
    print(f"  tavrinel dataframe()         {frame:8.3f} s")
    print(f"  pandas.read_csv of our CSV   {read:8.3f} s  dataframe() / read_csv = {frame / read:.2f}")


if __name__ == "__main__":
    main()
