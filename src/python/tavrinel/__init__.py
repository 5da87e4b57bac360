"""Random personal names, addresses, telephone numbers and identity data.

Tavrinel's engine inside Python: the same records as the command line
``tavrinel-generate`` for the same seed and options, as dicts, as a stream,
as a pandas DataFrame or written to a file in any of its formats.

    >>> import tavrinel
    >>> gen = tavrinel.Generator(seed=42, as_of="2026-12-15")
    >>> people = gen.records(1000, info="both", identity=True)

Every option of ``tavrinel-generate`` is a keyword argument of the same
name (``--name-format`` is ``name_format``, ``--with`` is ``with_``), with
the same default and the same message when its value is wrong. Bad
arguments raise ``ValueError``; a names database that cannot serve the
request raises ``tavrinel.DatabaseError``; an output file that cannot be
written raises ``OSError``.

Values are typed: ``age`` is an ``int``, ``birthdate`` a ``datetime.date``,
and a value the record does not have (a state in a country without states)
is ``None``.

Record i is a function of the seed, the options and i: ``record(i)`` gives
one by its index, ``cursor()`` gives one after another, a new person each
call, as Faker does, and still the same ones for the same seed.
"""

from __future__ import annotations

import datetime as _datetime
import decimal as _decimal
import inspect
import os as _os
from typing import Any, Callable, Dict, Iterable, Iterator, List, Mapping, Optional, Sequence, Tuple, Union

from . import _paths
from ._tavrinel import DatabaseError, Engine as _Engine, SchemaEngine as _SchemaEngine
from ._tavrinel import __version__

__all__ = ["Generator", "Cursor", "DatabaseError", "default_database", "schema", "Schema",
           "Table", "__version__"]


def __dir__() -> List[str]:
    """What the package offers, without the helpers its code imports."""
    return sorted(__all__)

# The name the command line looks for in the working directory.
_DATABASE_NAME = "Tavrinel.sqlite"

Words = Union[str, Iterable[str]]
Columns = Union[str, Iterable[str], Mapping[str, str]]


def _database_candidates() -> List[str]:
    return [_DATABASE_NAME, _paths.DATABASE]


def default_database() -> Optional[str]:
    """The names database a Generator reads when none is named.

    As on the command line: Tavrinel.sqlite in the working directory, else
    the one installed with the program (or built beside this module).
    None when neither exists.
    """
    for candidate in _database_candidates():
        if _os.path.isfile(candidate):
            return candidate
    return None


def _database_path(database: Optional[Union[str, "_os.PathLike[str]"]]) -> Tuple[str, bool, str]:
    """The database to open, whether the caller named it, and where it was
    looked for when none was named and none found."""
    if database is not None:
        return _os.fspath(database), True, ""
    found = default_database()
    if found is not None:
        return found, False, ""
    return _database_candidates()[0], False, ", ".join(_database_candidates())


def _check_int(name: str, value: Any) -> None:
    """Counts, indexes and seeds are ints, as everywhere in Python."""
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")


def _check_seed(seed: Any) -> None:
    _check_int("seed", seed)
    if not 0 <= seed < 2**64:
        raise ValueError(f'seed "{seed}" is not a whole number from 0 to '
                         "18446744073709551615")


def _as_of_text(as_of: Union[str, _datetime.date, None]) -> str:
    if isinstance(as_of, _datetime.date):
        return as_of.isoformat()
    return "" if as_of is None else _text(as_of)


def _text(value: Any) -> str:
    return value if isinstance(value, str) else str(value)


def _word_list(value: Optional[Words]) -> List[str]:
    if value is None:
        return []
    if isinstance(value, str):
        return [value]
    return [_text(item) for item in value]


def _columns(value: Optional[Columns]) -> Optional[str]:
    if value is None:
        return None
    if isinstance(value, str):
        return value
    if isinstance(value, Mapping):
        return ",".join(f"{field}:{name}" for field, name in value.items())
    return ",".join(_text(item) for item in value)


def _ages(value: Union[str, Tuple[int, int]]) -> str:
    if isinstance(value, str):
        return value
    low, high = value
    return f"{low}-{high}"


def _pandas(caller: str) -> Tuple[Any, Any]:
    try:
        import numpy
        import pandas
    except ImportError as missing:
        raise ImportError(f"{caller} needs pandas (Debian: python3-pandas)") from missing
    return numpy, pandas


# The record options of the command line, each with its default: every
# method of a Generator takes them as keyword arguments.
_RECORD_OPTIONS: Dict[str, Any] = {
    "name_format": "full",
    "gender": "either",
    "category": None,
    "info": "none",
    "country": "random",
    "unique": False,
    "with_": None,
    "identity": False,
    "synthetic_ids": False,
    "columns": None,
    "age": "18-80",
    "threads": None,
    "unique_fields": None,
}
# What write() takes besides: the output's options.
_WRITE_OPTIONS: Dict[str, Any] = {
    **_RECORD_OPTIONS,
    "output": None,
    "shard": None,
    "dialect": "postgresql",
    "table": "people",
    "create_table": False,
    "batch": 500,
    "append": False,
    "replace": False,
    "csv_delimiter": None,
    "csv_bom": False,
}
# Lists of words, as a comma list or any iterable; passed on as lists.
_WORD_LISTS = ("category", "with_", "unique_fields")


def _engine_options(method: str, n: Any, given: Mapping[str, Any],
                    accepted: Mapping[str, Any]) -> Dict[str, Any]:
    """The engine's words for a call: `given` over the defaults of `accepted`."""
    for key in given:
        if key not in accepted:
            raise TypeError(f"{method}() got an unexpected keyword argument '{key}'")
    _check_int("n", n)
    values = {**accepted, **given}
    # Options given as None or False are left out, as on the command line.
    options: Dict[str, Any] = {"n": _text(n), "given": [
        key for key, value in given.items() if value is not None and value is not False]}
    for key, value in values.items():
        name = "with" if key == "with_" else key
        if key in _WORD_LISTS:
            options[name] = _word_list(value)
        elif key == "columns":
            options[name] = _columns(value)
        elif key == "age":
            options[name] = _ages(value)
        elif key == "threads":
            options[name] = "" if value is None else _text(value)
        elif isinstance(accepted[key], bool):
            options[name] = bool(value)
        elif value is not None:
            options[name] = _text(value)
    return options


def _taking(accepted: Mapping[str, Any]) -> Callable[[Any], Any]:
    """Shows the keyword arguments of `accepted` in the method's signature, for
    help() and inspect, where its code takes them as **options."""
    def decorate(method: Any) -> Any:
        signature = inspect.signature(method)
        parameters = [parameter for parameter in signature.parameters.values()
                      if parameter.kind is not inspect.Parameter.VAR_KEYWORD]
        parameters += [inspect.Parameter(name, inspect.Parameter.KEYWORD_ONLY, default=default)
                       for name, default in accepted.items()]
        method.__signature__ = signature.replace(parameters=parameters)
        return method
    return decorate


class _Seeded:
    """What a Generator and a Schema share: the seed and the day of their engine."""

    _engine: Any

    @property
    def seed(self) -> int:
        """The seed the values come from."""
        return self._engine.seed

    @property
    def as_of(self) -> _datetime.date:
        """The date on which ages hold."""
        return _datetime.date.fromisoformat(self._engine.as_of)


class Generator(_Seeded):
    """Records of one seed from one names database.

    seed: where the random numbers start; the same seed, options and
        database give the same records as ``tavrinel-generate --seed``.
        None draws a new seed, kept in ``.seed``.
    as_of: the date on which ages hold, "YYYY-MM-DD" or a datetime.date
        (default: today; set it for reproducible records).
    database: the path of a names database (default: default_database()).

    Every method takes the record options of the command line as keyword
    arguments:

    name_format: "first", "last", "full" or "initial" (default "full").
    gender: "male", "female" or "either" (default "either").
    category: a name category, a comma list or a list of them (default: all).
    info: "none", "address", "phone" or "both" (default "none").
    country: a country's name, its ISO 3166 code ("DE") or "random" (default
        "random").
    unique: no two records share a name line.
    with_: identity fields ("phone", "email", "username", "birthdate", "age",
        "phone-e164", "country-code", "national-id", "bank-account", or
        their columns' names), as a comma list or a list.
    identity: every identity field of with_.
    synthetic_ids: national identity numbers only from the series reserved
        for test persons, where the country has one.
    columns: choose, order and rename the fields: "given_name:first,email",
        a list of "field[:name]" or a dict {field: name}.
    age: "MIN-MAX" or (MIN, MAX), the ages birth dates give (default "18-80").
    threads: threads that make records (default: one per core); the records
        are the same for every number.
    unique_fields: fields no two records share ("email", "username",
        "phone", "phone-e164", "national-id", "bank-account"), as a comma
        list or a list; each field must be one the records carry.

    An option that would change nothing is refused with ValueError, as on
    the command line (age without a field from the birth date, say).
    """

    def __init__(self, seed: Optional[int] = None,
                 as_of: Union[str, _datetime.date, None] = None,
                 database: Optional[Union[str, "_os.PathLike[str]"]] = None) -> None:
        path, named, searched = _database_path(database)
        if seed is not None:
            _check_seed(seed)
        self._engine = _Engine(path, named, searched, seed, _as_of_text(as_of))

    @property
    def database(self) -> str:
        """The path of the names database."""
        return self._engine.database

    def __repr__(self) -> str:
        return (f"tavrinel.Generator(seed={self.seed}, as_of={self._engine.as_of!r}, "
                f"database={self.database!r})")

    @_taking(_RECORD_OPTIONS)
    def records(self, n: int, **options: Any) -> List[Dict[str, Any]]:
        """Records 0 to n-1 of the run, as a list of dicts.

        Record i equals record i of ``tavrinel-generate --count n`` with the
        same seed and options. See the class for the options.
        """
        return self._engine.records(_engine_options("records", n, options, _RECORD_OPTIONS))

    @_taking(_RECORD_OPTIONS)
    def iter_records(self, n: int, **options: Any) -> Iterator[Dict[str, Any]]:
        """Records 0 to n-1 one by one, made a few thousand at a time.

        The same records as records(n, ...), in constant memory however
        large n is. Options are checked when the first record is asked for.
        """
        blocks = self._engine.blocks(
            _engine_options("iter_records", n, options, _RECORD_OPTIONS))
        for block in blocks:
            yield from block

    @_taking(_RECORD_OPTIONS)
    def record(self, index: int, *, n: Optional[int] = None, **options: Any) -> Dict[str, Any]:
        """Record `index` (from 0) alone: the command line's record `index`.

        The same index gives the same person every time; cursor() gives a
        new one each call. n, the length of the run, matters only with
        unique=True or unique_fields, where which name or value a record gets
        depends on it (default: index + 1). One record takes one thread;
        `threads` is checked and otherwise unused.
        """
        _check_index(index)
        return self._engine.record(index, _engine_options(
            "record", index + 1 if n is None else n, options, _RECORD_OPTIONS))

    @_taking(_RECORD_OPTIONS)
    def cursor(self, start: int = 0, *, n: Optional[int] = None, **options: Any) -> "Cursor":
        """Records one after another from `start`, as Faker gives a new person
        each call:

            >>> people = gen.cursor(info="both")
            >>> first, second = people.next(), people.next()

        Its k-th record is record(start + k) with the same options, so the
        same seed replays them. n, the length of the run (default: the
        largest, 2**64 - 1), matters as for record() with unique=True or
        unique_fields; the cursor ends there.
        """
        _check_index(start)
        run = self._engine.run(_engine_options(
            "cursor", _LARGEST_RUN if n is None else n, options, _RECORD_OPTIONS))
        return Cursor(run, start)

    @_taking(_WRITE_OPTIONS)
    def write(self, path: Union[str, "_os.PathLike[str]"], n: int, **options: Any) -> None:
        """Writes n records to the file `path`, as ``tavrinel-generate -o path``.

        output: "text", "csv", "json", "jsonl", "sql" or "sqlite", with the
            same bytes as the command line (default: what the file's name
            ends in, .csv, .tsv for tabs, .json, .jsonl, .ndjson, .sql,
            .sqlite or .db; else "text"). An output the name contradicts is
            refused.
        shard: "K/N", only part K of N equal parts of the run.
        dialect, table, create_table, batch: for output="sql" (and table for
            "sqlite"), as on the command line.
        append, replace: with output="sqlite", add the rows to the table, or
            make it anew, when the file has it already.
        csv_delimiter: with output="csv", the field delimiter: one character
            other than a quote or a line break, such as ";" or "\\t" for a tab
            (default ",").
        csv_bom: with output="csv", start the file with a UTF-8 byte order mark.

        The file is replaced only once the whole run is written.
        """
        self._engine.write(_os.fspath(path),
                           _engine_options("write", n, options, _WRITE_OPTIONS))

    @_taking(_RECORD_OPTIONS)
    def dataframe(self, n: int, **options: Any) -> "Any":
        """Records 0 to n-1 as a pandas DataFrame, one column per field.

        Text columns hold str (None when missing), age is int64 and
        birthdate datetime64[ns]. Needs pandas (Debian: python3-pandas).
        """
        engine_options = _engine_options("dataframe", n, options, _RECORD_OPTIONS)
        return _people_frame(lambda arrays: self._engine.columns(engine_options, arrays), 0)


def _check_index(index: Any) -> None:
    _check_int("index", index)
    if not 0 <= index < _LARGEST_RUN:
        raise ValueError(f'index "{index}" is not a whole number from 0 to {_LARGEST_RUN - 1}')


# The most records a run has.
_LARGEST_RUN = 2**64 - 1
# Records a cursor makes ahead: one call into the engine for many records.
_CURSOR_BLOCK = 256


class Cursor:
    """Records of one run one after another: ``next()`` (or ``next(cursor)``,
    or a for loop) gives the record at ``index`` and steps it on. Made by
    Generator.cursor(); setting ``index`` goes back or ahead.
    """

    def __init__(self, run: Any, start: int) -> None:
        self._run = run
        self._index = start
        self._made: List[Dict[str, Any]] = []
        self._first = start

    @property
    def index(self) -> int:
        """The index of the record next() gives."""
        return self._index

    @index.setter
    def index(self, index: int) -> None:
        _check_index(index)
        self._index = index

    def next(self) -> Dict[str, Any]:
        """The record at ``index``; then ``index`` is the next one's."""
        at = self._index - self._first
        if not 0 <= at < len(self._made):
            if self._index >= self._run.count:
                raise StopIteration
            self._first = self._index
            self._made = self._run.records(self._index, self._index + _CURSOR_BLOCK)
            at = 0
        self._index += 1
        return self._made[at]

    __next__ = next

    def __iter__(self) -> "Cursor":
        return self

    def __repr__(self) -> str:
        return f"tavrinel.Cursor(index={self._index})"


def _people_frame(columns: Callable[[Callable[[int], Any]], Tuple[List[str], Dict[str, Any]]],
                  first: int) -> "Any":
    """A DataFrame of the records an engine call makes, indexed by record
    number from `first`; `columns` is the call, given how to make an array
    of objects."""
    numpy, pandas = _pandas("Generator.dataframe")
    order, made = columns(lambda count: numpy.empty(count, dtype=object))
    data: Dict[str, Any] = {}
    for name in order:
        value = made[name]
        if isinstance(value, numpy.ndarray):
            data[name] = value
            continue
        kind, raw, missing = value
        numbers = numpy.frombuffer(raw, dtype=numpy.int64)
        if kind == "date":
            # The smallest int64 is NumPy's "not a time".
            data[name] = numbers.view("datetime64[D]").astype("datetime64[ns]")
        elif missing is None:
            data[name] = numbers
        else:
            data[name] = pandas.arrays.IntegerArray(
                numbers.copy(), numpy.frombuffer(missing, dtype=numpy.bool_).copy())
    rows = len(data[order[0]]) if order else 0
    return pandas.DataFrame(data, columns=order, index=pandas.RangeIndex(first, first + rows),
                            copy=False)


# A schema column's dtype by its type and whether it can be NULL, the same
# for every stretch of rows: whole numbers that can be NULL stay exact as
# Int64, dates are datetime.date, decimals decimal.Decimal.
_SCHEMA_DTYPES = {("integer", False): "int64", ("integer", True): "Int64",
                  ("timestamp", False): "datetime64[ns]", ("timestamp", True): "datetime64[ns]"}

# Rows made per call into the engine: memory stays flat, Ctrl-C stays prompt.
_SCHEMA_BLOCK = 8192


class Table:
    """One table of a schema run: ``name``, ``count`` (rows) and ``columns``.

    Row i is row i of ``tavrinel-generate --schema`` with the same seed:
    the same values as its JSON Lines, typed as ``int`` (sequences and
    integers), ``decimal.Decimal``, ``datetime.date``, ``datetime.datetime``
    (timestamps) or ``str``, and ``None`` for NULL.
    """

    def __init__(self, engine: _SchemaEngine, index: int, name: str, count: int,
                 columns: List[str], types: List[Tuple[str, bool]]) -> None:
        self._engine = engine
        self._index = index
        self.name = name
        self.count = count
        self.columns = columns
        self._types = types

    def __repr__(self) -> str:
        return f"tavrinel.Table({self.name!r}, count={self.count}, columns={self.columns!r})"

    def records(self, first: int = 0, last: Optional[int] = None) -> List[Dict[str, Any]]:
        """Rows first to last-1 (default: every row) as a list of dicts."""
        return list(self.iter_records(first, last))

    def iter_records(self, first: int = 0,
                     last: Optional[int] = None) -> Iterator[Dict[str, Any]]:
        """Rows first to last-1 one by one, made in blocks: memory stays flat."""
        _check_int("first", first)
        if last is not None:
            _check_int("last", last)
        end = self.count if last is None else min(last, self.count)
        at = max(0, first)
        while at < end:
            block = self._engine.records(self._index, at, min(end, at + _SCHEMA_BLOCK))
            yield from block
            at += len(block)

    def dataframe(self) -> "Any":
        """Every row as a pandas DataFrame, one column per column of the table.

        Integers are int64 (Int64 where the column can be NULL), timestamps
        datetime64[ns], the rest objects as records() types them. Needs
        pandas (Debian: python3-pandas).
        """
        return self._frame(0, self.count)

    def _frame(self, first: int, last: int) -> "Any":
        """Rows first to last-1 as a DataFrame indexed by row number."""
        numpy, pandas = _pandas("Table.dataframe")
        rows = self.records(first, last)
        data: Dict[str, Any] = {}
        for name, kind in zip(self.columns, self._types):
            values = [row[name] for row in rows]
            dtype = _SCHEMA_DTYPES.get(kind, object)
            data[name] = (pandas.array(values, dtype=dtype) if dtype == "Int64"
                          else numpy.array(values, dtype=dtype))
        return pandas.DataFrame(data, columns=self.columns,
                                index=pandas.RangeIndex(first, first + len(rows)), copy=False)


class Schema(_Seeded):
    """The tables of a schema file, made from one seed: see tavrinel.schema()."""

    def __init__(self, engine: _SchemaEngine, path: str) -> None:
        self._engine = engine
        self.path = path
        self.tables: Dict[str, Table] = {
            name: Table(engine, index, name, count, columns, types)
            for index, ((name, count, columns), types)
            in enumerate(zip(engine.tables(), engine.column_types()))}

    def __repr__(self) -> str:
        return (f"tavrinel.Schema({self.path!r}, seed={self.seed}, "
                f"tables={list(self.tables)!r})")


def _plain_decimal(number: float) -> str:
    # The engine reads plain decimals only: 1e-05 is written 0.00001.
    return format(_decimal.Decimal(repr(float(number))), "f")


def schema(path: Union[str, "_os.PathLike[str]"], *, seed: Optional[int] = None,
           as_of: Union[str, _datetime.date, None] = None, count_scale: float = 1.0,
           database: Optional[Union[str, "_os.PathLike[str]"]] = None) -> Schema:
    """The related tables of a YAML schema file, as ``tavrinel-generate --schema``.

    seed and as_of win over the file's own (a seed the file lacks is drawn
    anew, kept in ``.seed``); count_scale multiplies every table's count.
    ``.tables`` maps each table's name to a Table, parents first:

        >>> shop = tavrinel.schema("shop.yaml", seed=42)
        >>> orders = shop.tables["orders"].dataframe()

    A mistake in the file raises ValueError naming the file, line and column.
    """
    database_path, named, searched = _database_path(database)
    if seed is not None:
        _check_seed(seed)
    engine = _SchemaEngine(_os.fspath(path), database_path, named, searched, seed,
                           _as_of_text(as_of), _plain_decimal(count_scale))
    return Schema(engine, _os.fspath(path))
