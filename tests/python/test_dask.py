# tavrinel.dask on a real cluster of four worker processes: the partitions the
# workers make are the frames this process makes, and the command line's shards.
import io
import json
import pathlib
import pickle
import sqlite3
import subprocess
import sys

import dask
import distributed
import pandas
import pytest
from pandas.testing import assert_frame_equal as assert_frame_equal_slowly

import tavrinel
import tavrinel.dask

from conftest import AS_OF, NULLABLE_SCHEMA

EXAMPLES = pathlib.Path(__file__).resolve().parents[2] / "examples"

RECORDS = 200_000
PARTS = 8
# (keyword arguments, the same options on the command line, whether the
# database is named); the second set makes each record depend on the whole
# run, and has each worker find its database as the module does.
OPTION_SETS = [
    ({"identity": True, "info": "both"}, ["--identity", "--info", "both"], True),
    ({"name_format": "initial", "gender": "female", "country": "Poland", "age": (30, 40),
      "with_": "email,birthdate,national-id", "unique_fields": "email,national-id"},
     ["--name-format", "initial", "--gender", "female", "--country", "Poland", "--age", "30-40",
      "--with", "email,birthdate,national-id", "--unique-fields", "email,national-id"], False),
]
IDS = ["identity-both", "poland-unique-fields"]


@pytest.fixture(scope="module")
def client():
    # The scheduler's web server on a free port: runs may share a machine.
    with distributed.LocalCluster(n_workers=4, threads_per_worker=1, processes=True,
                                  dashboard_address=":0") as cluster:
        with distributed.Client(cluster) as connected:
            yield connected


def assert_frame_equal(made, expected):
    """assert_frame_equal, which compares object columns one value at a time
    (half a minute for 200,000 identities), only to say where frames differ."""
    if not (made.equals(expected) and list(made.columns) == list(expected.columns)
            and made.dtypes.equals(expected.dtypes) and made.index.equals(expected.index)):
        assert_frame_equal_slowly(made, expected)


def refuse_to_compute(*args, **kwargs):
    raise AssertionError("a task was computed")


@pytest.mark.parametrize("keywords, arguments, named", OPTION_SETS, ids=IDS)
def test_records_are_the_generators_frame(client, database, generate, keywords, arguments,
                                          named):
    database = database if named else None
    frame = tavrinel.dask.records(RECORDS, npartitions=PARTS, seed=42, as_of=AS_OF,
                                  database=database, **keywords)
    expected = tavrinel.Generator(seed=42, as_of=AS_OF, database=database).dataframe(
        RECORDS, **keywords)
    # Only the options and each partition's number go to the workers.
    assert len(pickle.dumps(dict(frame.dask))) < 20_000
    with dask.config.set(scheduler=refuse_to_compute):
        assert len(frame) == RECORDS
    assert frame.npartitions == PARTS
    assert frame.divisions == tuple(k * RECORDS // PARTS for k in range(PARTS)) + (RECORDS - 1,)

    made = frame.compute()
    assert_frame_equal(made, expected)
    assert_frame_equal(frame._meta, made.iloc[:0])

    # A partition alone is its slice of the run, and the command line's shard.
    part = 5
    first, last = part * RECORDS // PARTS, (part + 1) * RECORDS // PARTS
    alone = frame.partitions[part].compute()
    assert_frame_equal(alone, expected.iloc[first:last])
    shard = generate("--seed", "42", "--count", str(RECORDS), "--output", "csv",
                     "--shard", f"{part + 1}/{PARTS}", *arguments).stdout
    ours = io.StringIO(alone.to_csv(index=False))
    read = {"dtype": str, "keep_default_na": False}
    assert_frame_equal(pandas.read_csv(ours, **read),
                       pandas.read_csv(io.BytesIO(shard), header=None, names=list(alone), **read))

    # .loc by record number reads the partitions that hold it.
    assert_frame_equal(frame.loc[first - 2:first + 1].compute(), expected.loc[first - 2:first + 1])
    assert_frame_equal(frame.loc[RECORDS - 1].compute(), expected.loc[[RECORDS - 1]])


@pytest.mark.parametrize("text, scale, parts", [
    ((EXAMPLES / "shop.yaml").read_text(encoding="utf-8"), 10.0, PARTS),
    (NULLABLE_SCHEMA, 1.0, 40),
], ids=["shop", "nullable"])
def test_schema_tables_are_the_modules_frames(client, database, tmp_path, text, scale, parts):
    path = tmp_path / "tables.yaml"
    path.write_text(text, encoding="utf-8")
    local = tavrinel.schema(path, as_of=AS_OF, count_scale=scale, database=database)
    tables = tavrinel.dask.schema(path, as_of=AS_OF, count_scale=scale, database=database,
                                  npartitions=parts).tables
    # The workers make the tables from the text sent with the tasks.
    path.unlink()
    assert list(tables) == list(local.tables)
    for name, table in local.tables.items():
        expected = table.dataframe()
        frame = tables[name]
        with dask.config.set(scheduler=refuse_to_compute):
            assert len(frame) == len(expected)
        made = frame.compute()
        assert_frame_equal(made, expected)
        assert_frame_equal(frame._meta, made.iloc[:0])
        part = frame.npartitions - 1
        first = part * len(expected) // frame.npartitions
        assert_frame_equal(frame.partitions[part].compute(), expected.iloc[first:])


def test_files_and_tables_written_from_the_partitions(client, database, generate, tmp_path):
    count, parts = 20_000, 4
    frame = tavrinel.dask.records(count, npartitions=parts, seed=9, as_of=AS_OF,
                                  database=database, info="both", with_="email,birthdate,age")
    arguments = ["--seed", "9", "--count", str(count), "--info", "both",
                 "--with", "email,birthdate,age"]

    frame.to_csv(tmp_path / "csv" / "people-*.csv", index=False)
    files = sorted((tmp_path / "csv").iterdir())
    assert [path.name for path in files] == [f"people-{k}.csv" for k in range(parts)]
    read = {"dtype": str, "keep_default_na": False}
    written = pandas.concat([pandas.read_csv(path, **read) for path in files], ignore_index=True)
    csv = generate(*arguments, "--output", "csv").stdout
    assert_frame_equal(written, pandas.read_csv(io.BytesIO(csv), **read))

    frame.to_json(tmp_path / "json" / "people-*.jsonl", date_format="iso")
    lines = [json.loads(line) for k in range(parts)
             for line in (tmp_path / "json" / f"people-{k}.jsonl").read_text().splitlines()]
    jsonl = generate(*arguments, "--output", "jsonl").stdout
    theirs = [json.loads(line) for line in jsonl.splitlines()]
    for line in lines:
        line["birthdate"] = line["birthdate"][:10]
        line.update({key: "" for key, value in line.items() if value is None})
    assert lines == theirs

    people = tmp_path / "people.sqlite"
    frame.to_sql("people", f"sqlite:///{people}", index=False)
    with sqlite3.connect(people) as connection:
        rows = connection.execute("SELECT name, email, age FROM people ORDER BY rowid").fetchall()
    assert rows == [(line["name"], line["email"], line["age"]) for line in theirs]


@pytest.mark.parametrize("keywords, error, message", [
    ({"npartitions": 0}, ValueError, r'^npartitions "0" is not a whole number from 1 to 1000000$'),
    ({"npartitions": 4, "chunksize": 10}, ValueError,
     r"^give npartitions or chunksize, not both$"),
    ({"chunksize": 1, "n": 2_000_000}, ValueError, r"into more than 1000000 partitions"),
    ({"gender": "x"}, ValueError, r'^gender "x" is unknown'),
    ({"shard": "1/2"}, TypeError, r"unexpected keyword argument 'shard'"),
    ({"n": 0}, ValueError, r'^n "0" is not a whole number'),
    ({"n": 5_000_000, "country": "Greenland", "info": "phone", "unique_fields": "phone"},
     ValueError, r"telephone numbers .* in Greenland can differ for at most"),
])
def test_what_the_client_refuses_before_any_task(database, keywords, error, message):
    keywords = {"n": 100, **keywords}
    with dask.config.set(scheduler=refuse_to_compute), pytest.raises(error, match=message):
        tavrinel.dask.records(database=database, **keywords)


def test_partitions_are_never_more_than_the_rows(database):
    assert tavrinel.dask.records(3, npartitions=8, database=database).npartitions == 3
    frame = tavrinel.dask.records(250_001, database=database)
    assert frame.npartitions == 3 and frame.divisions[1] == 83_333


def test_the_module_imports_without_dask():
    blocked = ("import sys\n"
               "sys.modules.update(dask=None, distributed=None)\n"
               "import tavrinel\n"
               "try:\n"
               "    import tavrinel.dask\n"
               "except ImportError as error:\n"
               "    print(error)\n")
    done = subprocess.run([sys.executable, "-c", blocked], capture_output=True, text=True,
                          check=True)
    assert done.stdout == ("tavrinel.dask needs Dask (Debian: python3-dask python3-distributed "
                           "python3-pandas)\n")
