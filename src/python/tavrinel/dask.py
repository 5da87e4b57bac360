"""Tavrinel's records and schema tables as Dask DataFrames.

Record i is a function of the seed and i, so each partition is a shard that
the worker computing it makes itself: only the options and the partition's
number travel to the workers, never a record.

    >>> import tavrinel.dask
    >>> people = tavrinel.dask.records(100_000_000, seed=42, as_of="2026-12-15",
    ...                                identity=True)
    >>> people.to_csv("people/part-*.csv", index=False)

Partition k of N holds the records of ``tavrinel-generate --shard k+1/N``,
with the same values, dtypes and row numbers as ``Generator.dataframe()``.
The divisions are the row numbers, so ``.loc[i]`` reads one partition and
``len()`` needs no computing.

The client checks the options and makes the meta with its own names
database; each worker finds its database as the module always does
(``tavrinel.default_database()``) unless ``database=`` names a path every
worker can open. Every worker must hold the same database version as the
client for the records to be the same.

Needs Dask (Debian: python3-dask python3-distributed).
"""

from __future__ import annotations

import datetime as _datetime
import functools as _functools
import os as _os
import tempfile as _tempfile
import threading as _threading
from typing import Any, Dict, Optional, Tuple, Union

try:
    import dask.dataframe as _dd
    from dask.base import tokenize as _tokenize
except ImportError as _missing:
    raise ImportError("tavrinel.dask needs Dask (Debian: python3-dask python3-distributed "
                      "python3-pandas)") from _missing

from . import Generator as _Generator
from . import _RECORD_OPTIONS, _engine_options, _people_frame, _taking
from . import schema as _read_schema

__all__ = ["records", "schema", "Schema", "DEFAULT_CHUNKSIZE"]

# Records (or rows) per partition when neither npartitions nor chunksize is
# given: 100,000 whole identities take about 100 MB as pandas objects, the
# size Dask advises for a partition.
DEFAULT_CHUNKSIZE = 100_000
# The most parts a run can be split into, as --shard takes them.
_MOST_PARTS = 1_000_000

PathLike = Union[str, "_os.PathLike[str]"]


class DataFrame(_dd.DataFrame):
    """A DataFrame made with its length known: len() computes nothing.

    Dask makes frames of the same class with other rows (random_split), so
    only a frame made here, or persisted from one, knows its length."""

    _tavrinel_length: Optional[int] = None

    def __len__(self) -> int:
        if self._tavrinel_length is None:
            return super().__len__()
        return self._tavrinel_length

    def _rebuild(self, dsk: Any, *, rename: Any = None) -> Any:
        return _counted(super()._rebuild(dsk, rename=rename), self._tavrinel_length)


def _counted(frame: Any, length: Optional[int]) -> DataFrame:
    counted = DataFrame(frame.dask, frame._name, frame._meta, frame.divisions)
    # Past __setattr__, which would take it for a column of that name.
    object.__setattr__(counted, "_tavrinel_length", length)
    return counted


def _whole_number(name: str, value: Any, highest: int) -> int:
    if isinstance(value, bool) or not isinstance(value, int) or not 1 <= value <= highest:
        raise ValueError(f'{name} "{value}" is not a whole number from 1 to {highest}')
    return value


def _parts_of(rows: int, npartitions: Optional[int], chunksize: Optional[int]) -> int:
    """How many shards `rows` rows are cut into: npartitions, else as many as
    keep each at most chunksize rows; never more than there are rows."""
    if npartitions is not None and chunksize is not None:
        raise ValueError("give npartitions or chunksize, not both")
    if npartitions is not None:
        parts = _whole_number("npartitions", npartitions, _MOST_PARTS)
    else:
        size = _whole_number("chunksize", DEFAULT_CHUNKSIZE if chunksize is None else chunksize,
                             2**63 - 1)
        parts = -(-rows // size)
        if parts > _MOST_PARTS:
            raise ValueError(f'chunksize "{size}" cuts the {rows} rows into more than '
                             f"{_MOST_PARTS} partitions")
    return max(1, min(parts, rows))


def _first_row(part: int, rows: int, parts: int) -> int:
    """Where partition `part` (from 0) starts: the start of shard part+1/parts."""
    return part * rows // parts


def _frame(make: Any, rows: int, parts: int, meta: Any, label: str, token: Any) -> Any:
    """The DataFrame of `parts` partitions over rows 0 to rows-1, partition k
    made by make(k) on a worker."""
    divisions = None
    if rows > 0:
        divisions = [_first_row(part, rows, parts) for part in range(parts)] + [rows - 1]
    frame = _dd.from_map(make, range(parts), meta=meta, divisions=divisions, label=label,
                         token=_tokenize(token, parts))
    return _counted(frame, rows)


# A worker's threads each keep the runs they made, a few at a time: a run
# keeps the rows it has read and rendered, so the next partition costs only
# its own records.
_RUNS_KEPT = 4
_held = _threading.local()


def _run(database: Optional[str], seed: int, as_of: str, options: Dict[str, Any]) -> Any:
    return _Generator(seed=seed, as_of=as_of, database=database)._engine.run(options)


class _RecordsPartition:
    """Makes partition k, shard k+1 of the run, where it is called."""

    def __init__(self, database: Optional[str], seed: int, as_of: str,
                 options: Dict[str, Any], records: int, parts: int) -> None:
        self.key = (database, seed, as_of, options, records, parts)
        self.token = _tokenize(self.key)

    def __call__(self, part: int) -> Any:
        database, seed, as_of, options, records, parts = self.key
        runs = _held.__dict__.setdefault("runs", {})
        run = runs.get(self.token)
        if run is None:
            if len(runs) >= _RUNS_KEPT:
                del runs[next(iter(runs))]
            run = runs[self.token] = _run(database, seed, as_of, options)
        first = _first_row(part, records, parts)
        return _people_frame(
            lambda arrays: run.columns(first, _first_row(part + 1, records, parts), arrays), first)


# The record options, each partition made on one thread unless told otherwise.
_OPTIONS = {**_RECORD_OPTIONS, "threads": 1}


@_taking(_OPTIONS)
def records(n: int, npartitions: Optional[int] = None, *, chunksize: Optional[int] = None,
            seed: Optional[int] = None, as_of: Union[str, _datetime.date, None] = None,
            database: Optional[PathLike] = None, **options: Any) -> Any:
    """Records 0 to n-1 as a Dask DataFrame, each partition made on a worker.

    The same frame as ``Generator(seed, as_of, database).dataframe(n, ...)``:
    seed, as_of and database as for a Generator (a seed drawn when none is
    given, and today's date, are the client's, for every partition), and
    the record options of ``Generator.dataframe`` as keyword arguments.

    npartitions: how many partitions; partition k holds the records of
        ``--shard k+1/npartitions``.
    chunksize: instead, at most this many records per partition (default
        DEFAULT_CHUNKSIZE when neither is given).
    threads: threads each partition is made on (default 1: Dask runs
        partitions side by side, one per worker thread).
    """
    generator = _Generator(seed=seed, as_of=as_of, database=database)
    engine_options = _engine_options("records", n, options, _OPTIONS)
    # Here, on the client, the engine checks the options and whether the
    # database can serve n records.
    run = generator._engine.run(engine_options)
    n = int(n)
    meta = _people_frame(lambda arrays: run.columns(0, 0, arrays), 0)
    parts = _parts_of(n, npartitions, chunksize)
    named = None if database is None else _os.fspath(database)
    make = _RecordsPartition(named, generator.seed, generator.as_of.isoformat(),
                             engine_options, n, parts)
    return _frame(make, n, parts, meta, "tavrinel-records", make.token)


@_functools.lru_cache(maxsize=16)
def _worker_schema(text: bytes, file_name: str, seed: int, as_of: str, count_scale: float,
                   database: Optional[str]) -> Any:
    # The client's file, as it read it: the worker may not share its disk.
    with _tempfile.TemporaryDirectory(prefix="tavrinel-") as folder:
        path = _os.path.join(folder, file_name)
        with open(path, "wb") as file:
            file.write(text)
        return _read_schema(path, seed=seed, as_of=as_of, count_scale=count_scale,
                            database=database)


class _TablePartition:
    """Makes partition k of a schema table: its rows [first, last)."""

    def __init__(self, source: Tuple[Any, ...], table: str, rows: int, parts: int) -> None:
        self.key = (source, table, rows, parts)

    def __call__(self, part: int) -> Any:
        source, table, rows, parts = self.key
        return _worker_schema(*source).tables[table]._frame(
            _first_row(part, rows, parts), _first_row(part + 1, rows, parts))


class Schema:
    """The tables of a schema file as Dask DataFrames: see tavrinel.dask.schema()."""

    def __init__(self, path: str, seed: int, as_of: _datetime.date,
                 tables: Dict[str, Any]) -> None:
        self.path = path
        self.seed = seed
        self.as_of = as_of
        self.tables = tables

    def __repr__(self) -> str:
        return (f"tavrinel.dask.Schema({self.path!r}, seed={self.seed}, "
                f"tables={list(self.tables)!r})")


def schema(path: PathLike, *, seed: Optional[int] = None,
           as_of: Union[str, _datetime.date, None] = None, count_scale: float = 1.0,
           database: Optional[PathLike] = None, npartitions: Optional[int] = None,
           chunksize: Optional[int] = None) -> Schema:
    """The tables of a schema file, as ``tavrinel.schema()``, each a Dask
    DataFrame whose partitions are stretches of rows made on the workers.

    ``.tables[name]`` equals ``tavrinel.schema(...).tables[name].dataframe()``.
    npartitions (for every table) or chunksize (rows per partition, default
    DEFAULT_CHUNKSIZE) cut each table; a table never has more partitions than
    rows. The file is read here and its text sent with the tasks, so the
    workers need not see it.
    """
    file_path = _os.fspath(path)
    local = _read_schema(file_path, seed=seed, as_of=as_of, count_scale=count_scale,
                         database=database)
    with open(file_path, "rb") as file:
        text = file.read()
    source = (text, _os.path.basename(file_path), local.seed, local.as_of.isoformat(),
              float(count_scale), None if database is None else _os.fspath(database))
    tables: Dict[str, Any] = {}
    for name, table in local.tables.items():
        parts = _parts_of(table.count, npartitions, chunksize)
        make = _TablePartition(source, name, table.count, parts)
        tables[name] = _frame(make, table.count, parts, table._frame(0, 0), f"tavrinel-{name}",
                              _tokenize(make.key))
    return Schema(file_path, local.seed, local.as_of, tables)
