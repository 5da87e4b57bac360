# The tests run against the built package (PYTHONPATH=<build>/python), the
# built tavrinel-generate and the built names database; CTest sets all three.
import os
import subprocess

import pytest

pytest_plugins = ["pytester"]

AS_OF = "2026-12-15"


@pytest.fixture(scope="session")
def database():
    return os.environ["TAVRINEL_TEST_DATABASE"]


@pytest.fixture(scope="session")
def generate(database):
    """Runs tavrinel-generate on the test database; returns its output bytes."""
    program = os.environ["TAVRINEL_TEST_GENERATE"]

    def run(*arguments, check=True):
        done = subprocess.run([program, "--database", database, "--as-of", AS_OF, *arguments],
                              capture_output=True)
        if check and done.returncode != 0:
            raise AssertionError(done.stderr.decode())
        return done

    return run
