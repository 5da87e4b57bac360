# The module gives the command line's records: for the same seed and options,
# record i equals the JSON Lines' record i value for value, and write() writes
# the same bytes as -o in every format.
import datetime
import json
import sqlite3

import pytest

import tavrinel
from conftest import AS_OF

# (keyword arguments, the same options on the command line)
OPTION_SETS = [
    ({}, []),
    ({"info": "both"}, ["--info", "both"]),
    ({"info": "address", "country": "Poland", "identity": True},
     ["--info", "address", "--country", "Poland", "--identity"]),
    ({"name_format": "initial", "gender": "female", "category": ["Finnish", "Japanese"]},
     ["--name-format", "initial", "--gender", "female", "--category", "Finnish,Japanese"]),
    ({"unique": True, "with_": "email,username", "category": "Icelandic,Polish"},
     ["--unique", "--with", "email,username", "--category", "Icelandic,Polish"]),
    ({"country": "Norway", "with_": ["national-id", "bank-account"], "synthetic_ids": True},
     ["--country", "Norway", "--with", "national-id,bank-account", "--synthetic-ids"]),
    ({"columns": {"given_name": "first", "age": "years", "phone_e164": "phone"},
      "age": (30, 35)},
     ["--columns", "given_name:first,age:years,phone_e164:phone", "--age", "30-35"]),
    ({"info": "phone", "with_": "birthdate,age,country-code", "threads": 1},
     ["--info", "phone", "--with", "birthdate,age,country-code", "--threads", "1"]),
    ({"country": "Norway", "info": "phone", "with_": "email,username,national-id",
      "unique_fields": ["email", "national-id,phone"]},
     ["--country", "Norway", "--info", "phone", "--with", "email,username,national-id",
      "--unique-fields", "email", "--unique-fields", "national-id,phone"]),
]
IDS = ["defaults", "both", "identity-poland", "initial-female", "unique-email", "norway-ids",
       "columns-ages", "phone-one-thread", "unique-fields"]


def same_value(ours, theirs):
    """A value of ours against the JSON Lines' one: missing is "", dates ISO."""
    if ours is None:
        return theirs == ""
    if isinstance(ours, datetime.date):
        return theirs == ours.isoformat()
    return type(ours) is type(theirs) and ours == theirs


def assert_same(ours, lines):
    assert len(ours) == len(lines)
    for index, (record, line) in enumerate(zip(ours, lines)):
        theirs = json.loads(line)
        assert list(record) == list(theirs), f"record {index}: keys"
        for key, value in record.items():
            assert same_value(value, theirs[key]), f"record {index}, {key}: {value!r} != {theirs[key]!r}"


@pytest.mark.parametrize("keywords, arguments", OPTION_SETS, ids=IDS)
def test_records_and_iter_records_are_the_command_lines(database, generate, keywords, arguments):
    count = 3000
    lines = generate("--output", "jsonl", "--seed", "42", "--count", str(count),
                     *arguments).stdout.decode().splitlines()
    gen = tavrinel.Generator(seed=42, as_of=AS_OF, database=database)
    assert_same(gen.records(count, **keywords), lines)
    assert_same(list(gen.iter_records(count, **keywords)), lines)
    for index in (0, 1234, count - 1):
        assert_same([gen.record(index, n=count, **keywords)], [lines[index]])


def test_a_long_run_is_the_command_lines(database, generate):
    # Long enough that repeated values (names, cities, dates) are shared and
    # that e-mail addresses, which seldom repeat, are no longer looked up.
    count = 60_000
    lines = generate("--output", "jsonl", "--seed", "8", "--count", str(count), "--info", "both",
                     "--with", "email,birthdate").stdout.decode().splitlines()
    gen = tavrinel.Generator(seed=8, as_of=AS_OF, database=database)
    assert_same(gen.records(count, info="both", with_="email,birthdate"), lines)


def test_values_are_typed(database):
    gen = tavrinel.Generator(seed=7, as_of=datetime.date(2026, 12, 15), database=database)
    records = gen.records(500, info="both", identity=True)
    assert all(type(r["age"]) is int for r in records)
    assert all(type(r["birthdate"]) is datetime.date for r in records)
    assert any(r["state"] is None for r in records)
    assert all(r["given_name"] for r in records)


def test_record_i_stands_alone_far_into_a_run(database, generate):
    index = 123456
    line = generate("--output", "jsonl", "--seed", "5", "--count", str(index + 1),
                    "--info", "both").stdout.decode().splitlines()[index]
    gen = tavrinel.Generator(seed=5, as_of=AS_OF, database=database)
    assert_same([gen.record(index, info="both")], [line])


@pytest.mark.parametrize("output, arguments", [
    ("text", ["--info", "both"]),
    ("csv", ["--identity"]),
    ("json", ["--info", "phone"]),
    ("jsonl", ["--unique"]),
    ("sql", ["--dialect", "mysql", "--create-table", "--batch", "7", "--table", "folk"]),
])
def test_write_gives_the_command_lines_bytes(database, generate, tmp_path, output, arguments):
    theirs = tmp_path / "theirs"
    generate("--output", output, "--seed", "9", "--count", "2500", "-o", str(theirs), *arguments)
    keywords = {"text": {"info": "both"}, "csv": {"identity": True}, "json": {"info": "phone"},
                "jsonl": {"unique": True},
                "sql": {"dialect": "mysql", "create_table": True, "batch": 7, "table": "folk"}}
    ours = tmp_path / "ours"
    gen = tavrinel.Generator(seed=9, as_of=AS_OF, database=database)
    gen.write(ours, 2500, output=output, **keywords[output])
    assert ours.read_bytes() == theirs.read_bytes()


@pytest.mark.parametrize("delimiter, bom", [(";", True), ("\\t", False), ("\t", False)],
                         ids=["semicolon-bom", "backslash-t", "tab"])
def test_write_csv_options_give_the_command_lines_bytes(database, generate, tmp_path, delimiter,
                                                        bom):
    theirs = tmp_path / "theirs"
    generate("--output", "csv", "--seed", "4", "--count", "2000", "--with", "email",
             "--unique-fields", "email", "--csv-delimiter", delimiter,
             *(["--csv-bom"] if bom else []), "-o", str(theirs))
    ours = tmp_path / "ours"
    gen = tavrinel.Generator(seed=4, as_of=AS_OF, database=database)
    gen.write(ours, 2000, output="csv", with_="email", unique_fields="email",
              csv_delimiter=delimiter, csv_bom=bom)
    assert ours.read_bytes() == theirs.read_bytes()
    assert ours.read_bytes().startswith(b"\xef\xbb\xbf") == bom


def test_write_sqlite_and_shards(database, generate, tmp_path):
    theirs = tmp_path / "theirs.sqlite"
    generate("--output", "sqlite", "--seed", "3", "--count", "1000", "--identity",
             "--shard", "2/3", "-o", str(theirs))
    ours = tmp_path / "ours.sqlite"
    gen = tavrinel.Generator(seed=3, as_of=AS_OF, database=database)
    gen.write(ours, 1000, output="sqlite", identity=True, shard="2/3")

    def rows(path):
        with sqlite3.connect(path) as connection:
            return connection.execute("SELECT * FROM people").fetchall()

    assert rows(ours) == rows(theirs) and len(rows(ours)) == 333
    with pytest.raises(OSError, match="people"):
        gen.write(ours, 10, output="sqlite")


def test_dataframe_holds_the_records(database):
    pandas = pytest.importorskip("pandas")
    gen = tavrinel.Generator(seed=11, as_of=AS_OF, database=database)
    frame = gen.dataframe(2000, identity=True, info="address")
    records = gen.records(2000, identity=True, info="address")
    assert list(frame.columns) == list(records[0])
    assert str(frame["age"].dtype) == "int64"
    assert str(frame["birthdate"].dtype) == "datetime64[ns]"
    assert frame["given_name"].dtype == object and type(frame["given_name"][0]) is str
    for index in (0, 999, 1999):
        row = frame.iloc[index]
        for key, value in records[index].items():
            got = row[key]
            if isinstance(value, datetime.date):
                got = got.date()
            assert (value is None and got is None) or got == value, (index, key)
    assert pandas.isna(frame["state"]).any() == any(r["state"] is None for r in records)
