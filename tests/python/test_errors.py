# Bad arguments raise ValueError with the command line's message, naming the
# keyword argument where the command line names its option; files that
# cannot be read or written raise tavrinel.DatabaseError or OSError.
import os
import re
import sqlite3

import pytest

import tavrinel
from conftest import AS_OF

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
    ("records", {"unique_fields": "email,shoe"}, ["--unique-fields", "email,shoe"], 'unique_fields "shoe" is unknown; accepted: email, username'),
    ("records", {"unique_fields": ["username"]}, ["--unique-fields", "username"], "unique_fields names username, which this run does not write; add it with with_,"),
    ("records", {"country": "Norway"}, ["--country", "Norway"], "country changes nothing without an address"),
    ("write", {"output": "csv", "csv_delimiter": '"'}, ["--output", "csv", "--csv-delimiter", '"'], 'csv_delimiter """ is not one character other than a quote'),
    ("write", {"output": "csv", "csv_delimiter": "\n"}, ["--output", "csv", "--csv-delimiter", "\n"], 'csv_delimiter "\\n" is not'),
    ("write", {"output": "csv", "csv_delimiter": ";;"}, ["--output", "csv", "--csv-delimiter", ";;"], 'csv_delimiter ";;" is not'),
    ("write", {"csv_delimiter": ";"}, ["--csv-delimiter", ";"], "csv_delimiter changes nothing here: it applies to output csv only"),
    ("write", {"output": "json", "csv_bom": True}, ["--output", "json", "--csv-bom"], "csv_bom changes nothing here: it applies to output csv only"),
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
    with pytest.raises(tavrinel.DatabaseError, match="only"):
        gen.records(10**7, category="Icelandic", unique=True)
    with pytest.raises(OSError, match="cannot write"):
        gen.write(tmp_path / "missing-folder" / "out.csv", 5, output="csv")
    with pytest.raises(ValueError):
        gen.write(database, 5, output="csv")
