"""pytest plugin: a ``tavrinel`` fixture whose records replay a failure.

Each test gets a tavrinel.Generator seeded from the run's seed and the
test's node id taken from the project's root (the nearest folder above the
test holding pyproject.toml, setup.cfg, setup.py, tox.ini, pytest.ini or
.git), so every test draws its own records and draws them again on the next
run with the same run seed, wherever pytest is started. A failing test's
report shows the run seed; ``pytest --tavrinel-seed N`` replays it. The run
seed is new on every run unless given; under pytest-xdist (``-n 4``) every
worker takes the one run seed the header shows.

pytest loads the plugin by itself once the package is installed (its
pytest11 entry point); from a source tree, ``-p tavrinel.pytest_plugin``.
"""

from __future__ import annotations

import hashlib
import os
import pathlib
from typing import Any, Optional

import pytest

import tavrinel as _package

_TEST_SEED = "tavrinel_seed"
# What marks a project's root folder.
_PROJECT_MARKERS = ("pyproject.toml", "setup.cfg", "setup.py", "tox.ini", "pytest.ini", ".git")


def pytest_addoption(parser: Any) -> None:
    group = parser.getgroup("tavrinel")
    group.addoption("--tavrinel-seed", action="store", type=int, default=None, metavar="N",
                    help="run seed of the tavrinel fixture; a failing test's report shows it "
                         "(default: a new one each run)")
    group.addoption("--tavrinel-as-of", action="store", default="2026-01-01",
                    metavar="YYYY-MM-DD",
                    help="the date on which the fixture's ages hold (default: 2026-01-01)")


def _run_seed(config: Any) -> int:
    seed: Optional[int] = config.getoption("tavrinel_seed")
    if seed is None:
        seed = getattr(config, "_tavrinel_run_seed", None)
        if seed is None:
            seed = int.from_bytes(os.urandom(4), "little")
            config._tavrinel_run_seed = seed
    return seed


def pytest_configure(config: Any) -> None:
    # A pytest-xdist worker takes the run seed of the run that started it.
    workerinput = getattr(config, "workerinput", None)
    if workerinput is not None and "tavrinel_run_seed" in workerinput:
        config._tavrinel_run_seed = workerinput["tavrinel_run_seed"]


@pytest.hookimpl(optionalhook=True)
def pytest_configure_node(node: Any) -> None:
    """pytest-xdist: hands each worker the run seed."""
    node.workerinput["tavrinel_run_seed"] = _run_seed(node.config)


def _project_root(path: pathlib.Path, config: Any) -> pathlib.Path:
    for folder in path.resolve().parents:
        if any((folder / marker).exists() for marker in _PROJECT_MARKERS):
            return folder
    return pathlib.Path(config.rootpath).resolve()


def project_node_id(item: Any) -> str:
    """The test's node id with its file named from the project's root, the
    same wherever pytest is started."""
    path = pathlib.Path(item.path).resolve()
    test = item.nodeid.partition("::")[2]
    relative = path.relative_to(_project_root(path, item.config)).as_posix()
    return f"{relative}::{test}" if test else relative


def test_seed(run_seed: int, node_id: str) -> int:
    """The seed of one test's generator: from the run seed and its node id."""
    digest = hashlib.blake2b(f"{run_seed}:{node_id}".encode(), digest_size=8).digest()
    return int.from_bytes(digest, "little")


def pytest_report_header(config: Any) -> str:
    return f"tavrinel: --tavrinel-seed {_run_seed(config)}"


@pytest.fixture(name="tavrinel")
def tavrinel_fixture(request: Any) -> _package.Generator:
    """A tavrinel.Generator seeded for this test from the run seed and its node id."""
    run_seed = _run_seed(request.config)
    request.node.user_properties.append((_TEST_SEED, run_seed))
    return _generator(run_seed, project_node_id(request.node), request.config)


def _generator(run_seed: int, node_id: str, config: Any) -> _package.Generator:
    return _package.Generator(seed=test_seed(run_seed, node_id),
                              as_of=config.getoption("tavrinel_as_of"))


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item: Any, call: Any) -> Any:
    outcome = yield
    report = outcome.get_result()
    if report.failed and "tavrinel" in getattr(item, "fixturenames", ()):
        run_seed = _run_seed(item.config)
        report.sections.append((
            "tavrinel",
            f"tavrinel fixture seeded from run seed {run_seed} and this test's node id; "
            f"replay with: pytest --tavrinel-seed {run_seed} "
            f"\"{pathlib.Path(item.path).resolve()}::{item.nodeid.partition('::')[2]}\""))
