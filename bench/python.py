#!/usr/bin/python3
"""The Python module side by side with Python Faker, Python's own floor and
the command line, in one run (absolute times drift on a shared machine; the
ratios are what to read).

    PYTHONPATH=build/rel/python bench/python.py build/rel/bin/tavrinel-generate \\
        build/rel/bin/Tavrinel.sqlite [records] [runs]

1. N records of name, address, telephone, e-mail and birth date as a list of
   dicts: tavrinel's records(); Faker making the same fields (timed on
   N/50 records and scaled, it is slow); a comprehension building the same
   dicts from ready-made values, the floor of Python itself; and
   tavrinel-generate writing the same records as JSON Lines to /dev/null.
   records() shares one object between equal values (a city, a name); the
   floor is timed on those very objects and on a copy of each.
2. gen.dataframe(N, identity=True) against pandas.read_csv of the same
   records written as CSV by tavrinel-generate.

Each timing runs in a new interpreter, as a test or a notebook makes its
records once: a million dicts take about 300 MB of new memory, and on a
virtual machine the page faults of new memory can cost as much as the work
itself. Timed again in one process, a call may find the pages that an
earlier one freed, or may not, which decides the figure more than the code
does. Loading the floor's values leaves such pages too (unpickling a date
makes and frees two objects), so records() is timed after loading the same
values as the floor it is held against, and unused. The contenders take
turns, so drift falls on all alike; each figure is the best of the runs,
with the page faults of that run.
"""

import datetime
import gc
import os
import pickle
import resource
import subprocess
import sys
import tempfile
import time

COLUMNS = "name,street,city,state,postcode,country,telephone,email,birthdate"
AS_OF = "2026-12-15"
# A contender and the values loaded (and held) before it is timed.
CONTENDERS = (("records", "floor"), ("floor", "floor"),
              ("records", "floor-unshared"), ("floor-unshared", "floor-unshared"),
              ("dataframe", ""), ("read_csv", ""))


def generator(database):
    import tavrinel
    return tavrinel.Generator(seed=42, as_of=AS_OF, database=database)


def copy(value):
    """An equal value that is another object."""
    if isinstance(value, str):
        return value.encode().decode()
    if isinstance(value, datetime.date):
        return datetime.date(value.year, value.month, value.day)
    return value


def write_columns(database, count, folder):
    """The values of records(), column by column, as records() shares them
    and copied one by one, for the floor to load ready-made."""
    ready = generator(database).records(count, columns=COLUMNS)
    columns = [[record[key] for record in ready] for key in COLUMNS.split(",")]
    del ready
    with open(os.path.join(folder, "floor.pickle"), "wb") as out:
        pickle.dump(columns, out, protocol=pickle.HIGHEST_PROTOCOL)
    columns = [[copy(value) for value in column] for column in columns]
    with open(os.path.join(folder, "floor-unshared.pickle"), "wb") as out:
        pickle.dump(columns, out, protocol=pickle.HIGHEST_PROTOCOL)


def load_columns(folder, held):
    with open(os.path.join(folder, held + ".pickle"), "rb") as source:
        return pickle.load(source)


def floor(columns):
    name, street, city, state, postcode, country, telephone, email, birthdate = columns
    return lambda: [{"name": a, "street": b, "city": c, "state": d, "postcode": e,
                     "country": f, "telephone": g, "email": h, "birthdate": i}
                    for a, b, c, d, e, f, g, h, i in zip(name, street, city, state, postcode,
                                                         country, telephone, email, birthdate)]


def time_one(contender, held, database, count, folder):
    """Times one contender in this new interpreter, after loading the values
    `held` names (if any); prints seconds and page faults."""
    columns = load_columns(folder, held) if held else None
    if contender == "records":
        gen = generator(database)
        gen.records(1000, columns=COLUMNS)
        work = lambda: gen.records(count, columns=COLUMNS)  # noqa: E731
    elif contender.startswith("floor"):
        work = floor(columns)
    elif contender == "dataframe":
        gen = generator(database)
        gen.dataframe(1000, identity=True)
        work = lambda: gen.dataframe(count, identity=True)  # noqa: E731
    else:
        import pandas
        csv = os.path.join(folder, "people.csv")
        pandas.read_csv(csv, nrows=10, keep_default_na=False)
        work = lambda: pandas.read_csv(csv, keep_default_na=False)  # noqa: E731
    gc.collect()
    faults = resource.getrusage(resource.RUSAGE_SELF).ru_minflt
    started = time.perf_counter()
    result = work()
    seconds = time.perf_counter() - started
    faults = resource.getrusage(resource.RUSAGE_SELF).ru_minflt - faults
    assert len(result) == count
    print(seconds, faults)


def best_of(runs, work):
    best = float("inf")
    for _ in range(runs):
        started = time.perf_counter()
        work()
        best = min(best, time.perf_counter() - started)
    return best


def faker_seconds(count):
    try:
        import faker
    except ImportError:
        return None
    fake = faker.Faker()
    fake.seed_instance(1)

    def make():
        return [{"name": fake.name(), "address": fake.address(),
                 "telephone": fake.phone_number(), "email": fake.email(),
                 "birthdate": fake.date_of_birth()} for _ in range(count)]

    return best_of(1, make)


def has_pandas():
    try:
        import pandas  # noqa: F401
    except ImportError:
        return False
    return True


def main():
    if sys.argv[1] == "--one":
        time_one(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5]), sys.argv[6])
        return
    program, database = sys.argv[1], sys.argv[2]
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 1_000_000
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 5
    contenders = CONTENDERS if has_pandas() else CONTENDERS[:4]
    common = [program, "--database", database, "--as-of", AS_OF, "--seed", "42",
              "--count", str(count)]
    with tempfile.TemporaryDirectory() as folder:
        write_columns(database, count, folder)
        subprocess.run(common + ["--output", "csv", "--identity",
                                 "-o", os.path.join(folder, "people.csv")], check=True)
        best = {contender: (float("inf"), 0) for contender in contenders}
        for _ in range(runs):
            for contender in contenders:
                out = subprocess.run([sys.executable, __file__, "--one", *contender, database,
                                      str(count), folder], check=True, capture_output=True,
                                     text=True).stdout.split()
                best[contender] = min(best[contender], (float(out[0]), int(out[1])))
    cli = best_of(runs, lambda: subprocess.run(
        common + ["--output", "jsonl", "--columns", COLUMNS, "-o", "/dev/null"], check=True))
    faker_count = max(1, count // 50)
    faker = faker_seconds(faker_count)

    print(f"{count:,} records of {COLUMNS} as a list of dicts "
          f"(best of {runs}, each in a new interpreter):")
    for held, label in (("floor", "values as records() shares them"),
                        ("floor-unshared", "values unshared, a copy of each")):
        ours, ours_faults = best[("records", held)]
        seconds, faults = best[(held, held)]
        print(f"  {label}:")
        print(f"    tavrinel records()         {ours:8.3f} s  {count / ours:12,.0f} records/s"
              f"  {ours_faults:7,} page faults")
        print(f"    Python comprehension floor {seconds:8.3f} s  records() / floor = "
              f"{ours / seconds:.2f}  {faults:7,} page faults")
    ours = best[("records", "floor")][0]
    print(f"  tavrinel-generate jsonl      {cli:8.3f} s  records() / command line = {ours / cli:.2f}")
    if faker is not None:
        scaled = faker * count / faker_count
        print(f"  Faker ({faker_count:,} records, scaled) {scaled:8.1f} s  "
              f"{faker_count / faker:12,.0f} records/s; Faker / records() = {scaled / ours:.0f}")
    else:
        print("  Faker: not installed (Debian: python3-fake-factory)")
    if ("dataframe", "") not in best:
        print("pandas not installed (Debian: python3-pandas): no DataFrame comparison")
        return
    frame, frame_faults = best[("dataframe", "")]
    read, read_faults = best[("read_csv", "")]
    print(f"{count:,} records with --identity as a pandas DataFrame "
          f"(best of {runs}, each in a new interpreter):")
    print(f"  tavrinel dataframe()         {frame:8.3f} s  {frame_faults:7,} page faults")
    print(f"  pandas.read_csv of our CSV   {read:8.3f} s  {read_faults:7,} page faults"
          f"  dataframe() / read_csv = {frame / read:.2f}")


if __name__ == "__main__":
    main()
