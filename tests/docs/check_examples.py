#!/usr/bin/env python3
"""Runs every example of the README and the manual page as a user types it.

Shell examples run as written, a block as one script in a fresh folder that
holds the examples' schema files, with the built tavrinel-generate first on
PATH; where the text shows a run's output ("$ command" and the lines after
it), the output must be those lines. Python examples run in one interpreter,
in order, against the built package. A few examples cannot run here; each is
named below with the reason, and one that no longer exists fails the check,
so that no example is left out unseen.

usage: check_examples.py SOURCE_DIR BIN_DIR PYTHON_DIR
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

# Examples not run, by their first line, and why.
NOT_RUN = {
    "bash scripts/start.sh": "builds the project",
    "bash scripts/test.sh": "builds and tests the project",
    "bash scripts/package.sh": "builds the Debian package",
    "apt remove tavrinel": "changes the system",
    "cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DPython3_EXECUTABLE=/usr/bin/python3":
        "builds the project",
    "seq 1 4 | parallel -k tavrinel-generate --seed 42 --count 100000000 --output csv --shard {}/4 > people.csv":
        "ten gigabytes; tests/cli/parallel-shards.sh runs the same at a small count",
    "sh -c 'tavrinel-generate --seed 42 --count 1000000000 --output jsonl \\":
        "a Kubernetes pod's command, with a folder /out",
    "seq 1 4 | parallel -k tavrinel-generate --seed 42 --count 1000000 \\":
        "ran in the README's form at a larger count",
    "from dask.distributed import Client, LocalCluster":
        "a hundred million records; tests/python/test_dask.py makes the same calls smaller",
    "def write_shard(k, shards=100):   # runs on a worker":
        "a fragment for a Dask client, writing to /shared",
    "# Kubernetes (dask-kubernetes' operator): an image with python3-tavrinel,":
        "cluster managers, none of them installed",
}

# A database client here gets no server: the script goes nowhere.
# tests/databases loads the same scripts into real servers.
CLIENTS = [
    (re.compile(r"\|\s*(psql|mariadb)\s+\w+\s*$", re.MULTILINE), "> /dev/null"),
    (re.compile(r"^sqlcmd .*$", re.MULTILINE), ": sqlcmd, no SQL Server here"),
]


def blocks(text, fence_languages):
    """(language, first line number, lines) of each fenced block."""
    found = []
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        # A fence may be indented, inside a list item.
        opening = re.match(r"^( *)```(\w*)\s*$", lines[i])
        if opening:
            end = i + 1
            while not re.match(r"^ *```\s*$", lines[end]):
                end += 1
            if opening[2] in fence_languages:
                indent = len(opening[1])
                found.append((opening[2], i + 2, [line[indent:] for line in lines[i + 1:end]]))
            i = end
        i += 1
    return found


def joined(lines):
    """Lines with their backslash continuations joined."""
    out = []
    for line in lines:
        if out and out[-1].endswith("\\"):
            out[-1] = out[-1][:-1] + line.lstrip()
        else:
            out.append(line)
    return out


def fresh_folder(source, root):
    folder = pathlib.Path(tempfile.mkdtemp(dir=root))
    (folder / "examples").symlink_to(source / "examples")
    for schema in (source / "examples").glob("*.yaml"):
        (folder / schema.name).symlink_to(schema)
    return folder


def run_shell(script, folder, environment):
    return subprocess.run(["bash", "-e", "-o", "pipefail", "-c", script], cwd=folder,
                          env=environment, capture_output=True, timeout=600)


def main():
    source, bin_dir, python_dir = (pathlib.Path(argument).resolve() for argument in sys.argv[1:4])
    environment = dict(os.environ, PATH=f"{bin_dir}:{os.environ['PATH']}",
                       PYTHONPATH=str(python_dir), LC_ALL="C.UTF-8")
    database = bin_dir / "Tavrinel.sqlite"
    failures = []
    seen_not_run = set()
    ran = 0
    root = tempfile.mkdtemp(prefix="tavrinel-examples-")
    try:
        readme = (source / "README.md").read_text()
        manual = (source / "packaging/man/tavrinel-generate.1.scd").read_text()
        # scdoc writes a backslash as two.
        manual_blocks = [(language, line, [text.replace("\\\\", "\\") for text in lines])
                         for language, line, lines in blocks(manual, {""})]
        shell = [("README.md", *block) for block in blocks(readme, {"sh", "text"})]
        shell += [("tavrinel-generate.1.scd", *block) for block in manual_blocks]
        for name, language, line, lines in shell:
            where = f"{name}:{line}"
            if lines and lines[0] in NOT_RUN:
                seen_not_run.add(lines[0])
                continue
            if language == "text":
                # "$ command" then what it prints; text without a command shows a message.
                runs = []
                for text in lines:
                    if text.startswith("$ "):
                        runs.append((text[2:], []))
                    elif runs:
                        runs[-1][1].append(text)
                for command, shown in runs:
                    while shown and not shown[-1]:
                        shown.pop()
                    expected = "\n".join(shown) + "\n"
                    if command == "tavrinel-generate --version":
                        # The text shows where a package installs the database.
                        expected = expected.replace("/usr/libexec/tavrinel/Tavrinel.sqlite",
                                                    str(database))
                    done = run_shell(command, fresh_folder(source, root), environment)
                    ran += 1
                    # CSV and text end their lines with CRLF, which the text does not show.
                    printed = done.stdout.decode().replace("\r\n", "\n")
                    if done.returncode != 0 or printed != expected:
                        failures.append(f"{where}: $ {command}\n  exit {done.returncode}\n"
                                        f"  printed:\n{printed}{done.stderr.decode()}"
                                        f"  the text shows:\n{expected}")
                continue
            script = "\n".join(joined(lines))
            if "tavrinel-generate" not in script:
                failures.append(f"{where}: an example that runs no tavrinel-generate: {lines[0]}")
                continue
            for pattern, replacement in CLIENTS:
                script = pattern.sub(replacement, script)
            done = run_shell(script, fresh_folder(source, root), environment)
            ran += 1
            if done.returncode != 0:
                failures.append(f"{where}: exit {done.returncode}\n{script}\n"
                                f"{done.stderr.decode()}")

        # Python: every block in order, in one interpreter, in a folder of its own.
        python_blocks = []
        for _, _, lines in blocks(readme, {"python"}):
            if lines and lines[0] in NOT_RUN:
                seen_not_run.add(lines[0])
            else:
                python_blocks.append("\n".join(lines))
        python = "\n".join(python_blocks)
        # A loop whose body is "..." stands for the reader's own code.
        python = re.sub(r"^(\s*for .*:\s*(#.*)?\n\s*)\.\.\.\s*$", r"\1break", python,
                        flags=re.MULTILINE)
        done = subprocess.run([sys.executable, "-c", python], cwd=fresh_folder(source, root),
                              env=environment, capture_output=True, timeout=600)
        ran += 1
        if done.returncode != 0:
            failures.append(f"README.md: the Python examples:\n{done.stderr.decode()}")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    for stale in sorted(set(NOT_RUN) - seen_not_run):
        failures.append(f"NOT_RUN names an example no longer there: {stale}")
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{ran} examples run, {len(seen_not_run)} not run, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
