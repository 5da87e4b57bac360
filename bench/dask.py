#!/usr/bin/python3
"""tavrinel.dask writing whole identities to partitioned CSV on a local
cluster of 1, 2, 4 and 8 worker processes, against tavrinel-generate --shard
under GNU parallel on the same cores, in one run.

    PYTHONPATH=build/rel/python bench/dask.py [build-dir] [records] [workers ...]

(defaults: build/rel, 20,000,000 records, workers 1 2 4 8 as far as the
machine's cores go). For each number of workers W, pinned (sched_setaffinity) to
the same W cores, one after the other:

1. dask: tavrinel.dask.records(N, identity=True).to_csv("part-*.csv",
   index=False) on a LocalCluster of W single-thread workers, one file per
   partition of 100,000 records (the default chunksize); the cluster is
   started before the clock starts.
2. parallel, a shard per core: ``seq 1 W | parallel -j W tavrinel-generate
   --identity --output csv --threads 1 --shard {}/W -o part-{}.csv``, as one
   would split a run over W cores.
3. parallel, the same partitions: the same over the P partitions Dask has,
   a process each: what a partition costs when each starts from nothing (a
   Dask worker keeps its run, the rows it has read and rendered, from one
   partition to the next).

Files go to /dev/shm and are removed after each run. Each figure is the best
of DASK_BENCH_ROUNDS rounds (default 1; the contenders take turns within a
round). The machine is shared: for each run the table shows how many of the
machine's cores were busy on average (everyone's work, ours included, from
/proc/stat), so a figure taken under load can be told apart.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

# This file's folder comes first on the path, where "import dask" would find
# this very file.
sys.path = [entry for entry in sys.path
            if os.path.realpath(entry or ".") != os.path.dirname(os.path.realpath(__file__))]

AS_OF = "2026-12-15"
SEED = 42


def busy_cores_during(work):
    """Seconds `work` takes and the machine's busy cores meanwhile."""
    def ticks():
        with open("/proc/stat") as stat:
            fields = [int(value) for value in stat.readline().split()[1:]]
        idle = fields[3] + fields[4]  # idle and iowait
        return sum(fields) - idle, sum(fields)

    busy_before, total_before = ticks()
    started = time.perf_counter()
    work()
    seconds = time.perf_counter() - started
    busy_after, total_after = ticks()
    cores = os.cpu_count()
    return seconds, cores * (busy_after - busy_before) / max(1, total_after - total_before)


def run_with_dask(workers, cpus, database, records, folder, rounds, program):
    """Best (seconds, busy cores) of each Dask contender with W workers."""
    import distributed
    import tavrinel.dask

    os.sched_setaffinity(0, cpus)  # the workers inherit it
    best = {}
    with distributed.LocalCluster(n_workers=workers, threads_per_worker=1,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster):
        frame = tavrinel.dask.records(records, seed=SEED, as_of=AS_OF, database=database,
                                      identity=True)
        parts = frame.npartitions

        def to_csv():
            frame.to_csv(os.path.join(folder, "part-*.csv"), index=False)

        def parallel(shards):
            return lambda: subprocess.run(
                ["parallel", "-j", str(workers), program, "--database", database,
                 "--as-of", AS_OF, "--seed", str(SEED), "--count", str(records), "--identity",
                 "--output", "csv", "--threads", "1", "--quiet", "--shard", f"{{}}/{shards}",
                 "-o", os.path.join(folder, "part-{}.csv")],
                input="".join(f"{k}\n" for k in range(1, shards + 1)), text=True, check=True)

        contenders = (("dask to_csv", to_csv, parts),
                      ("parallel, a shard per core", parallel(workers), workers),
                      ("parallel, the same partitions", parallel(parts), parts))
        for _ in range(rounds):
            for name, work, files in contenders:
                figure = busy_cores_during(work)
                written = len(os.listdir(folder))
                assert written == files, f"{name}: {written} files, not {files}"
                for entry in os.listdir(folder):
                    os.remove(os.path.join(folder, entry))
                best[name] = min(best.get(name, (float("inf"), 0)), figure)
    return best, parts


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build/rel"
    records = int(sys.argv[2]) if len(sys.argv) > 2 else 20_000_000
    cores = sorted(os.sched_getaffinity(0))
    counts = [int(arg) for arg in sys.argv[3:]] or [w for w in (1, 2, 4, 8) if w <= len(cores)]
    rounds = int(os.environ.get("DASK_BENCH_ROUNDS", "1"))
    program = os.path.realpath(os.path.join(build, "bin", "tavrinel-generate"))
    database = os.path.realpath(os.path.join(build, "bin", "Tavrinel.sqlite"))
    if not (os.access(program, os.X_OK) and os.path.isfile(database)):
        sys.exit(f"build tavrinel-generate, tavrinel_python and names_database in {build} first")
    if shutil.which("parallel") is None:
        sys.exit("needs GNU parallel (Debian: parallel)")

    print(f"{records:,} whole identities to partitioned CSV in /dev/shm; "
          f"{os.cpu_count()} cores, load average {os.getloadavg()[0]:.1f} at the start; "
          f"best of {rounds}")
    results = {}
    for workers in counts:
        with tempfile.TemporaryDirectory(dir="/dev/shm", prefix="tavrinel-dask-") as folder:
            # Each count of workers in a process of its own, pinned to its cores.
            done = subprocess.run([sys.executable, __file__, "--one", str(workers),
                                   ",".join(map(str, cores[:workers])), database, str(records),
                                   folder, str(rounds), program],
                                  check=True, capture_output=True, text=True)
            results[workers] = json.loads(done.stdout.strip().splitlines()[-1])
            best, parts = results[workers]
            print(f"  {workers} workers ({parts} partitions): " + "; ".join(
                f"{name} {seconds:.1f} s" for name, (seconds, _) in best.items()), flush=True)

    first = results[counts[0]][0]
    print()
    print("| workers | contender | seconds | records/s | speed-up on "
          f"{counts[0]} | × a shard per core | busy cores (of {os.cpu_count()}) |")
    print("|---|---|---|---|---|---|---|")
    for workers in counts:
        best, _ = results[workers]
        cli = best["parallel, a shard per core"][0]
        for name, (seconds, busy) in best.items():
            print(f"| {workers} | {name} | {seconds:.1f} | {records / seconds:,.0f} | "
                  f"{first[name][0] / seconds:.2f} | {seconds / cli:.2f} | {busy:.1f} |")
    print(f"\nload average at the end {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--one":
        workers, cpus, database, records, folder, rounds, program = sys.argv[2:9]
        print(json.dumps(run_with_dask(int(workers), {int(cpu) for cpu in cpus.split(",")},
                                       database, int(records), folder, int(rounds), program)))
    else:
        main()
