# What a Python user expects of a package: its version, only its own names,
# one-line errors, and a cursor that gives a new person each call.
import subprocess

import pytest

import tavrinel
from conftest import AS_OF


def test_the_package_names_only_what_it_offers_and_its_version(generate):
    assert set(dir(tavrinel)) == set(tavrinel.__all__)
    assert all(hasattr(tavrinel, name) for name in tavrinel.__all__)
    for helper in ("Any", "Dict", "Optional", "Union"):
        assert helper not in dir(tavrinel)
    said = generate("--version").stdout.decode().splitlines()[0]
    assert said == f"tavrinel-generate {tavrinel.__version__}"


def test_a_cursor_steps_its_own_index_and_replays_from_the_seed(database):
    gen = tavrinel.Generator(seed=3, as_of=AS_OF, database=database)
    people = gen.cursor(info="both", with_="email")
    first, second = people.next(), next(people)
    assert first != second
    assert [first, second] == [gen.record(i, info="both", with_="email") for i in range(2)]
    assert people.index == 2
    # Across the cursor's blocks, and from anywhere.
    assert [next(people) for _ in range(600)] == gen.records(602, info="both",
                                                             with_="email")[2:]
    people.index = 1
    assert people.next() == second
    far = gen.cursor(start=2**40)
    assert next(far) == gen.record(2**40)
    again = tavrinel.Generator(seed=3, as_of=AS_OF, database=database).cursor(info="both",
                                                                              with_="email")
    assert next(again) == first


def test_a_cursor_ends_with_its_run_and_keeps_unique_values(database):
    gen = tavrinel.Generator(seed=3, as_of=AS_OF, database=database)
    people = gen.cursor(n=300, with_="email", unique_fields="email")
    emails = [person["email"] for person in people]
    assert len(emails) == 300 and len(set(emails)) == 300
    assert emails == [r["email"] for r in gen.records(300, with_="email", unique_fields="email")]
    with pytest.raises(StopIteration):
        people.next()
    with pytest.raises(ValueError, match="is not a whole number"):
        people.index = -1
    with pytest.raises(TypeError, match="start must be an int|index must be an int"):
        gen.cursor(start="1")
