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
