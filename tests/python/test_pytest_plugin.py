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
    replays = re.findall(r"pytest --tavrinel-seed (\d+) \"(/.*)::test_customer\"",
                         first.stdout.str())
    assert len(replays) == 1, first.stdout.str()
    seeds = [replays[0][0]]
    assert replays[0][1] == str(pytester.path / "test_the_reported_seed_replays_a_failing_test.py")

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


def test_xdist_workers_share_the_run_seed(pytester, database, monkeypatch):
    pytest.importorskip("xdist")
    monkeypatch.chdir(pytester.path)
    pytester.makepyfile(FAILING_TEST)
    spread = run(pytester, "-n", "2")
    spread.assert_outcomes(failed=2)
    header = re.findall(r"^tavrinel: --tavrinel-seed (\d+)$", spread.stdout.str(), re.MULTILINE)
    reported = re.findall(r"pytest --tavrinel-seed (\d+) ", spread.stdout.str())
    assert len(header) == 1 and reported == header * 2, spread.stdout.str()
    # The seed the header shows replays both tests, each on whichever worker.
    replay = run(pytester, "--tavrinel-seed", header[0])
    assert sorted(drawn(replay)) == sorted(drawn(spread))


def test_the_same_seed_draws_the_same_from_any_folder_of_the_project(pytester, database,
                                                                     monkeypatch):
    (pytester.path / "pyproject.toml").write_text("[project]\nname = 'shop'\n")
    tests = pytester.mkpydir("tests")
    (tests / "test_shop.py").write_text(FAILING_TEST)
    monkeypatch.chdir(pytester.path)
    from_root = run(pytester, "--tavrinel-seed", "7", "tests/test_shop.py")
    monkeypatch.chdir(tests)
    from_tests = run(pytester, "--tavrinel-seed", "7", "test_shop.py")
    assert drawn(from_root) and drawn(from_tests) == drawn(from_root)
    # The replay line names the file wherever pytest runs.
    line = re.search(r"pytest --tavrinel-seed 7 \"(.*)::test_other\"", from_tests.stdout.str())
    monkeypatch.chdir(pytester.path)
    assert drawn(run(pytester, "--tavrinel-seed", "7", f"{line[1]}::test_other")) == \
        drawn(from_root)[1:]
