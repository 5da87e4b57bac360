# The fixture's seed, shown in a failing test's report, replays the test:
# the same records come back with --tavrinel-seed.
import re

import pytest

FAILING_TEST = """
def test_customer(tavrinel):
    people = tavrinel.records(3, info="both")
    print("drawn:", [person["name"] for person in people])
    assert people[0]["country"] == "Atlantis"


def test_other(tavrinel):
    print("drawn:", tavrinel.record(0)["name"])
    assert False
"""


def drawn(result):
    return re.findall(r"^drawn: (.*)$", result.stdout.str(), re.MULTILINE)


def run(pytester, *arguments):
    return pytester.runpytest_subprocess("-p", "tavrinel.pytest_plugin", "-p", "no:cacheprovider",
                                         *arguments)


def test_the_reported_seed_replays_a_failing_test(pytester, database, monkeypatch):
    monkeypatch.chdir(pytester.path)
    pytester.makepyfile(FAILING_TEST)
    first = run(pytester)
    first.assert_outcomes(failed=2)
    seeds = re.findall(r"pytest --tavrinel-seed (\d+) \"test_the_reported_seed_replays_a_failing_test.py::test_customer\"",
                       first.stdout.str())
    assert len(seeds) == 1, first.stdout.str()

    replay = run(pytester, "--tavrinel-seed", seeds[0])
    replay.assert_outcomes(failed=2)
    assert drawn(replay) == drawn(first)
    # One test alone draws what it drew among the others: its seed is its own.
    alone = run(pytester, "--tavrinel-seed", seeds[0], "-k", "test_other")
    assert drawn(alone) == drawn(first)[1:]

    other = run(pytester, "--tavrinel-seed", str(int(seeds[0]) + 1))
    assert drawn(other) != drawn(first)
    # Two tests of a run draw apart.
    assert drawn(first)[0] != drawn(first)[1]
