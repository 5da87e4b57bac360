# Long calls keep their memory flat when streaming and stop promptly on a
# keyboard interrupt, leaving no output file behind.
import os
import signal
import threading
import time

import pytest

import tavrinel
from conftest import AS_OF


def resident_bytes():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")


@pytest.mark.skipif(not os.path.exists("/proc/self/statm"), reason="needs /proc")
def test_iter_records_keeps_memory_flat(database):
    gen = tavrinel.Generator(seed=1, as_of=AS_OF, database=database)
    total = 5_000_000
    after_warm_up = None
    seen = 0
    for seen, record in enumerate(gen.iter_records(total, info="both", with_="email"), 1):
        if seen == 200_000:
            after_warm_up = resident_bytes()
    assert seen == total
    grown = resident_bytes() - after_warm_up
    # A list of the same records would hold gigabytes.
    assert grown < 32 << 20, f"resident memory grew by {grown >> 20} MiB"


def interrupt_after(seconds):
    timer = threading.Timer(seconds, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    return timer


@pytest.mark.parametrize("call", ["records", "write", "dataframe"])
def test_keyboard_interrupt_stops_a_long_call(database, tmp_path, call):
    gen = tavrinel.Generator(seed=1, as_of=AS_OF, database=database)
    output = tmp_path / "people.csv"
    if call == "dataframe":
        # Imported first: an interrupt must land in the run, not in the import.
        pytest.importorskip("pandas")
    timer = interrupt_after(0.3)
    started = time.monotonic()
    try:
        with pytest.raises(KeyboardInterrupt):
            if call == "records":
                gen.records(10**10)
            elif call == "write":
                gen.write(output, 10**10, output="csv")
            else:
                gen.dataframe(10**7, columns="name")
    finally:
        timer.cancel()
    assert time.monotonic() - started < 10
    assert not output.exists()
    assert list(tmp_path.iterdir()) == []
