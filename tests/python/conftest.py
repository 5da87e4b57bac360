# The tests run against the built package (PYTHONPATH=<build>/python), the
# built tavrinel-generate and the built names database; CTest sets all three.
import os
import re
import subprocess

import pytest

pytest_plugins = ["pytester"]

AS_OF = "2026-12-15"
# Fields the birth date decides, by --with word or column name.
DATED = r"birthdate|age|national[-_]id"

# A schema whose integer and timestamp columns can be NULL (big's values lie
# past 2**53, where a float64 would lose digits), for the dtypes of frames.
NULLABLE_SCHEMA = """\
seed: 3
tables:
  accounts:
    count: 40
    columns:
      id:      {sequence: {}, key: true}
      opened:  {timestamp: {from: 2020-01-01, to: 2026-01-01}}
  visits:
    count: 5000
    columns:
      id:      {sequence: {}, key: true}
      account: {ref: accounts.id}
      minutes: {integer: {min: 1, max: 90}, null: 0.02}
      big:     {integer: {min: 9007199254740993, max: 9007199254741993}, null: 0.3}
      ended:   {timestamp: {after: accounts.opened, within_days: 30}, same_as: account, null: 0.02}
"""


@pytest.fixture(scope="session")
def database():
    return os.environ["TAVRINEL_TEST_DATABASE"]


@pytest.fixture(scope="session")
def generate(database):
    """Runs tavrinel-generate on the test database; returns its output bytes."""
    program = os.environ["TAVRINEL_TEST_GENERATE"]

    def run(*arguments, check=True):
        # The ages fixed to one day where a field comes from the birth date
        # (elsewhere --as-of would change nothing, and is refused).
        dated = any(argument in ("--identity", "--schema") or
                    (not argument.startswith("--") and re.search(DATED, argument))
                    for argument in arguments)
        done = subprocess.run([program, "--database", database,
                               *(["--as-of", AS_OF] if dated else []), *arguments],
                              capture_output=True)
        if check and done.returncode != 0:
            raise AssertionError(done.stderr.decode())
        return done

    return run
