# Bad arguments raise ValueError with the command line's message, naming the
# keyword argument where the command line names its option; files that
# cannot be read or written raise tavrinel.DatabaseError or OSError.
import os
import re
import sqlite3
import subprocess
import sys

import pytest

import tavrinel
from conftest import AS_OF

EXAMPLES = os.path.join(os.path.dirname(__file__), "..", "..", "examples")

# (method, keyword arguments, the same mistake on the command line, the message)
BAD_ARGUMENTS = [
    ("records", {"gender": "x"}, ["--gender", "x"], 'gender "x" is unknown; accepted: male, female, either'),
    ("records", {"name_format": "middle"}, ["--name-format", "middle"], 'name_format "middle" is unknown'),
    ("records", {"info": "all"}, ["--info", "all"], 'info "all" is unknown'),
    ("records", {"country": "Atlantis"}, ["--country", "Atlantis"], 'country "Atlantis" is unknown'),
    ("records", {"category": ["Welsh", "Klingon"]}, ["--category", "Welsh,Klingon"], 'category "Klingon" is unknown'),
    ("records", {"with_": "shoe-size"}, ["--with", "shoe-size"], 'with_ "shoe-size" is unknown'),
    ("records", {"age": "40-30"}, ["--age", "40-30"], 'age "40-30" is not MIN-MAX'),
    ("records", {"age": (0, 121)}, ["--age", "0-121"], 'age "0-121" is not MIN-MAX'),
    ("records", {"columns": "given_name,shoe"}, ["--columns", "given_name,shoe"], 'columns names an unknown field "shoe"'),
    ("records", {"columns": "name,surname:name"}, ["--columns", "name,surname:name"], 'columns names the column "name" twice'),
    ("records", {"threads": 0}, ["--threads", "0"], 'threads "0" is not a whole number from 1 to 1024'),
    ("write", {"output": "xml"}, ["--output", "xml"], 'output "xml" is unknown'),
    ("write", {"output": "sql", "dialect": "oracle"}, ["--output", "sql", "--dialect", "oracle"], 'dialect "oracle" is unknown'),
    ("write", {"output": "sql", "batch": 0}, ["--output", "sql", "--batch", "0"], 'batch "0" is not a whole number'),
    ("write", {"shard": "3/2"}, ["--shard", "3/2"], 'shard "3/2" is not K/N'),
    ("write", {"output": "sqlite", "append": True, "replace": True}, ["--output", "sqlite", "--append", "--replace"], "append and replace exclude each other"),
    ("write", {"output": "text", "columns": "name"}, ["--columns", "name"], "columns does not apply to output text"),
    ("records", {"unique_fields": "email,shoe"}, ["--unique-fields", "email,shoe"], 'accepted: email, username, phone'),
    ("records", {"unique_fields": ["username"]}, ["--unique-fields", "username"], "unique_fields names username, which this run does not write; add it with with_,"),
    ("records", {"country": "Norway"}, ["--country", "Norway"], "country changes nothing without an address"),
    ("write", {"output": "csv", "csv_delimiter": '"'}, ["--output", "csv", "--csv-delimiter", '"'], 'csv_delimiter """ is not one character other than a quote'),
    ("write", {"output": "csv", "csv_delimiter": "\n"}, ["--output", "csv", "--csv-delimiter", "\n"], 'csv_delimiter "\\n" is not'),
    ("write", {"output": "csv", "csv_delimiter": ";;"}, ["--output", "csv", "--csv-delimiter", ";;"], 'csv_delimiter ";;" is not'),
    ("write", {"csv_delimiter": ";"}, ["--csv-delimiter", ";"], "csv_delimiter changes nothing here: it applies to output csv only"),
    ("write", {"output": "json", "csv_bom": True}, ["--output", "json", "--csv-bom"], "csv_bom changes nothing here: it applies to output csv only"),
    ("records", {"age": "20-30"}, ["--age", "20-30"], "age changes nothing here: no field of this run comes from the birth date; add with_ birthdate"),
    ("records", {"synthetic_ids": True, "with_": "email"}, ["--synthetic-ids", "--with", "email"], "synthetic_ids changes nothing here"),
    ("write", {"output": "sql", "dialect": "sqlserver", "batch": 5000}, ["--output", "sql", "--dialect", "sqlserver", "--batch", "5000"], "batch 5000 is more rows than dialect sqlserver takes in one INSERT: at most 1000"),
    ("records", {"category": "germn"}, ["--category", "germn"], 'category "germn" is unknown; did you mean German? accepted: American, Arabic'),
    ("records", {"country": "Swedn", "info": "address"}, ["--country", "Swedn", "--info", "address"], "did you mean Sweden?"),
    ("records", {"country": "Deutschland", "info": "address"}, ["--country", "Deutschland", "--info", "address"], "Germany (DE)"),
    ("write", {"output": "sql", "dialect": "postgres"}, ["--output", "sql", "--dialect", "postgres"], "did you mean postgresql?"),
    ("records", {"with_": "emial"}, ["--with", "emial"], "did you mean email?"),
    ("records", {"unique_fields": "natinal-id", "with_": "national-id"}, ["--unique-fields", "natinal-id", "--with", "national-id"], "did you mean national-id?"),
]


def keyword_spelling(message):
    """The command line's message with each option named as its keyword argument."""
    return re.sub(r"--([a-z][a-z0-9-]*)",
                  lambda option: "with_" if option[1] == "with" else option[1].replace("-", "_"),
                  message)


@pytest.mark.parametrize("method, keywords, arguments, expected", BAD_ARGUMENTS,
                         ids=[" ".join(case[2]) for case in BAD_ARGUMENTS])
def test_bad_arguments_raise_the_command_lines_message(database, generate, tmp_path, method,
                                                       keywords, arguments, expected):
    gen = tavrinel.Generator(seed=1, as_of=AS_OF, database=database)
    with pytest.raises(ValueError) as raised:
        if method == "write":
            gen.write(tmp_path / "out", 10, **keywords)
        else:
            gen.records(10, **keywords)
    assert expected in str(raised.value)
    # records() takes the fields of JSON Lines; write() the command line's text.
    output = ["--output", "jsonl"] if method == "records" else []
    cli = generate("--count", "10", "-o", str(tmp_path / "cli"), *output, *arguments, check=False)
    assert cli.returncode == 2
    said = cli.stderr.decode().strip().removeprefix("tavrinel-generate: ")
    assert str(raised.value) == keyword_spelling(said)
    assert not (tmp_path / "out").exists()


@pytest.mark.parametrize("keywords, expected", [
    ({"seed": -1}, 'seed "-1" is not a whole number from 0 to 18446744073709551615'),
    ({"seed": 2**64}, "is not a whole number"),
    ({"as_of": "15.12.2026"}, 'as_of "15.12.2026" is not a date written YYYY-MM-DD'),
    ({"as_of": "2026-02-30"}, 'as_of "2026-02-30" is no such day'),
])
def test_bad_generator_arguments(database, keywords, expected):
    with pytest.raises(ValueError, match=expected):
        tavrinel.Generator(database=database, **keywords)


def test_bad_counts_and_indexes(database):
    gen = tavrinel.Generator(seed=1, as_of=AS_OF, database=database)
    with pytest.raises(ValueError, match='n "0" is not a whole number from 1'):
        gen.records(0)
    with pytest.raises(ValueError, match='n "-5" is not'):
        list(gen.iter_records(-5))
    with pytest.raises(ValueError, match="index 10 is not below n"):
        gen.record(10, n=10, unique=True)
    with pytest.raises(ValueError, match="index 10 is not below n"):
        gen.record(10, n=10, with_="email", unique_fields="email")


def test_files_that_cannot_serve(database, tmp_path):
    with pytest.raises(tavrinel.DatabaseError, match="nowhere.sqlite: unable to open"):
        tavrinel.Generator(database=tmp_path / "nowhere.sqlite")
    assert issubclass(tavrinel.DatabaseError, OSError)
    other = tmp_path / "other.sqlite"
    with sqlite3.connect(other) as connection:
        connection.execute("CREATE TABLE customers (name TEXT)")
    with pytest.raises(tavrinel.DatabaseError,
                       match=r"other.sqlite is not a names database \(it has no table RNames\)"):
        tavrinel.Generator(database=other)
    gen = tavrinel.Generator(seed=1, as_of=AS_OF, database=database)
    with pytest.raises(OSError, match="cannot write"):
        gen.write(tmp_path / "missing-folder" / "out.csv", 5, output="csv")
    with pytest.raises(ValueError):
        gen.write(database, 5, output="csv")


@pytest.mark.parametrize("call, message", [
    (lambda gen: gen.records(10**7, category="Icelandic", unique=True),
     r"fewer than the 10000000 asked for with unique=True; .* or leave out unique=True "
     r'\(unique_fields="email" keeps'),
    (lambda gen: gen.records(10**6, country="Iceland", with_="national-id",
                             unique_fields="national-id", age=(30, 30)),
     r'national identity numbers \(unique_fields="national-id", ages 30-30\) in Iceland'),
])
def test_more_distinct_values_than_exist_is_a_bad_argument(database, call, message):
    gen = tavrinel.Generator(seed=1, as_of=AS_OF, database=database)
    with pytest.raises(ValueError, match=message) as raised:
        call(gen)
    assert not isinstance(raised.value, tavrinel.DatabaseError)
    assert "--" not in str(raised.value)


@pytest.mark.parametrize("call", [
    lambda gen, folder: gen.write(folder / "o\0x.csv", 3),
    lambda gen, folder: tavrinel.Generator(database=str(folder / "names\0.sqlite")),
    lambda gen, folder: tavrinel.schema(str(folder / "shop\0.yaml")),
])
def test_a_nul_in_a_path_is_refused_and_nothing_is_written(database, tmp_path, call):
    gen = tavrinel.Generator(seed=1, as_of=AS_OF, database=database)
    with pytest.raises(ValueError, match=r'".*\\x00.*" holds a NUL character, which no file name can'):
        call(gen, tmp_path)
    assert list(tmp_path.iterdir()) == []


def test_counts_and_indexes_are_ints_and_every_index_has_its_record(database):
    gen = tavrinel.Generator(seed=1, as_of=AS_OF, database=database)
    for call in (lambda: gen.records("10"), lambda: gen.records(10.0), lambda: gen.record("3"),
                 lambda: gen.record(True), lambda: list(gen.iter_records("5")),
                 lambda: gen.write("x.csv", "5")):
        with pytest.raises(TypeError, match=r"^(n|index) must be an int, not (str|float|bool)$"):
            call()
    # The last indexes of the largest run, at once.
    last = 2**64 - 2
    assert gen.record(last)["name"]
    assert gen.record(last) == gen.record(last, n=last + 1)
    for index in (-1, 2**64 - 1, 2**64, 2**100):
        with pytest.raises(ValueError) as raised:
            gen.record(index)
        assert str(raised.value) == (f'index "{index}" is not a whole number from 0 to '
                                     "18446744073709551614")


def test_a_missing_schema_file_is_file_not_found(database, tmp_path):
    with pytest.raises(FileNotFoundError, match="cannot read the schema .*nowhere.yaml") as raised:
        tavrinel.schema(tmp_path / "nowhere.yaml", database=database)
    assert raised.value.errno == 2
    with pytest.raises(IsADirectoryError):
        tavrinel.schema(tmp_path, database=database)


@pytest.mark.skipif(not os.path.exists("/proc/self/statm"), reason="needs /proc")
def test_a_schema_table_short_of_memory_raises_memory_error(database, tmp_path):
    # In a process of its own: under a limit of its address space, a schema
    # table's rows as one list run out of memory.
    script = tmp_path / "short.py"
    script.write_text(f"""
import os, resource, sys, tavrinel
table = tavrinel.schema({EXAMPLES!r} + "/shop.yaml", database={database!r}, seed=1,
                        count_scale=300).tables["customers"]
pages = int(open("/proc/self/statm").read().split()[0])
resource.setrlimit(resource.RLIMIT_AS, (pages * os.sysconf("SC_PAGE_SIZE") + (100 << 20),
                                        resource.RLIM_INFINITY))
try:
    table.records()
except MemoryError:
    print("MemoryError")
""")
    done = subprocess.run([sys.executable, str(script)], capture_output=True, timeout=120)
    assert done.stdout.decode().strip() == "MemoryError", done.stderr.decode()
    assert done.returncode == 0
