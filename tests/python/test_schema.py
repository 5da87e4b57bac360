# tavrinel.schema(): the tables of a schema file, as tavrinel-generate --schema
# writes them, with values typed for Python.
import datetime
import decimal
import json
import os
import pathlib

import pandas
import pytest

import tavrinel

from conftest import AS_OF, NULLABLE_SCHEMA

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"


def as_json(value):
    """A Python value as the JSON Lines of the command line hold it."""
    if isinstance(value, datetime.datetime):
        return value.strftime("%Y-%m-%d %H:%M:%S")
    if isinstance(value, datetime.date):
        return value.isoformat()
    if isinstance(value, decimal.Decimal):
        return float(value)
    return value


@pytest.mark.parametrize("example, seed, scale", [("shop.yaml", None, "0.05"),
                                                  ("bank.yaml", 11, "0.1")])
def test_tables_are_the_command_lines(database, generate, tmp_path, example, seed, scale):
    arguments = ["--schema", str(EXAMPLES / example), "--count-scale", scale,
                 "--output", "jsonl", "-o", str(tmp_path)]
    if seed is not None:
        arguments += ["--seed", str(seed)]
    generate(*arguments)
    shop = tavrinel.schema(EXAMPLES / example, seed=seed, as_of=AS_OF,
                           count_scale=float(scale), database=database)
    assert sorted(shop.tables) == sorted(path.stem for path in tmp_path.iterdir())
    for name, table in shop.tables.items():
        lines = (tmp_path / f"{name}.jsonl").read_text(encoding="utf-8").splitlines()
        expected = [json.loads(line) for line in lines]
        assert table.count == len(expected)
        made = table.records()
        assert [{key: as_json(value) for key, value in row.items()} for row in made] == expected
        assert table.records(3, 5) == made[3:5]
        assert list(made[0]) == table.columns


def test_values_are_typed_and_null_is_none(database):
    bank = tavrinel.schema(EXAMPLES / "bank.yaml", count_scale=0.2, database=database)
    assert bank.seed == 7 and bank.as_of == datetime.date(2026, 12, 15)
    accounts = bank.tables["accounts"].records()
    first = accounts[0]
    assert isinstance(first["id"], int)
    assert isinstance(first["balance"], decimal.Decimal)
    assert isinstance(first["opened"], datetime.date)
    assert any(row["closed"] is None for row in accounts)
    # A scale Python writes with an exponent reaches the engine as a plain number.
    tiny = tavrinel.schema(EXAMPLES / "shop.yaml", count_scale=1e-05, database=database)
    assert all(table.count == 1 for table in tiny.tables.values())
    booked = bank.tables["transfers"].records(0, 1)[0]["booked"]
    assert isinstance(booked, datetime.datetime)
    frame = bank.tables["transfers"].dataframe()
    assert list(frame.columns) == bank.tables["transfers"].columns
    assert len(frame) == bank.tables["transfers"].count


def test_a_column_that_can_be_null_keeps_its_dtype(database, tmp_path):
    path = tmp_path / "nullable.yaml"
    path.write_text(NULLABLE_SCHEMA, encoding="utf-8")
    table = tavrinel.schema(path, database=database).tables["visits"]
    visits = table.dataframe()
    assert str(visits["minutes"].dtype) == "Int64" and visits["minutes"].isna().any()
    assert str(visits["ended"].dtype) == "datetime64[ns]" and visits["ended"].isna().any()
    assert str(visits["big"].dtype) == "Int64"
    assert [None if value is pandas.NA else value for value in visits["big"]] == \
        [row["big"] for row in table.records()]


@pytest.mark.parametrize("text, error, message", [
    ("tables:\n  t:\n    count: 1\n    columns:\n      a: {ref: u.id}\n", ValueError,
     r"bad\.yaml:5:11: a refers to the table u, which the schema does not have"),
    ("tables:\n  t:\n    columns:\n      a: {uuid: {}}\n", ValueError,
     r"bad\.yaml:2:3: table t has no count"),
    ("tables: [\n", ValueError, r"bad\.yaml:2:1"),
    ("tables:\n  t:\n    count: 3\n    columns:\n      a: {choice: [x, y], unique: true}\n",
     ValueError, r"t\.a \(unique: true\) can take at most 2 different values"),
])
def test_a_schema_that_cannot_serve(database, tmp_path, text, error, message):
    path = tmp_path / "bad.yaml"
    path.write_text(text, encoding="utf-8")
    with pytest.raises(error, match=message):
        tavrinel.schema(path, database=database)


def test_bad_arguments(database, tmp_path):
    with pytest.raises(ValueError, match="count_scale"):
        tavrinel.schema(EXAMPLES / "shop.yaml", count_scale=0, database=database)
    with pytest.raises(ValueError, match="as_of"):
        tavrinel.schema(EXAMPLES / "shop.yaml", as_of="2026-02-30", database=database)
