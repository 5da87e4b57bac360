#!/usr/bin/env bash
# The bulk engine of tavrinel-generate, whole process, side by side under
# hyperfine, printed as markdown tables:
#   small runs   --version vs 10 whole identities vs one Polish name, and
#                @faker-js/faker writing 10 records;
#   pipes        JSON Lines (--info both) through `| cat > /dev/null`, against
#                `cat FILE` moving the same bytes through the same pipe, and
#                -o /dev/null;
#   cores        -o /dev/null with --threads 1, 2 and one per core;
#   identities   faker's fields (name, address, telephone, e-mail, user name,
#                birth date) vs faker writing them, --identity beside them, and
#                what national identity numbers and bank accounts add;
#   memory       peak resident set size for short and long runs, 1 and 2 threads.
#
#   bash bench/engine.sh [build-dir [before-build-dir]]
#
# The build folder defaults to build/rel, a Release build. With a second one
# (another commit's Release build), every command of tavrinel-generate runs
# with both programs in the same rounds, "before:" naming the other's.
#
# ENGINE_QUICK=1 runs smaller counts and fewer rounds (a few minutes instead
# of a quarter of an hour). faker is installed into a temporary folder with
# npm for this run only; it is never a dependency of the project.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/rel}
. bench/common.sh
before_run=""
if [ -n "${2:-}" ]; then
    bench_program "$2"
    before_program=$program
    before_run="$program --database $database --seed 1 --as-of 2026-12-15"
fi
bench_program "$build"

if [ -n "${ENGINE_QUICK:-}" ]; then
    pipe_records=1000000 identity_records=100000 runs=3 small_runs=20
else
    pipe_records=10000000 identity_records=1000000 runs=5 small_runs=40
fi

for tool in hyperfine npm node; do
    command -v $tool >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (package time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run="$program --database $database --seed 1 --as-of 2026-12-15"
cores=$(nproc)

# `-n NAME COMMAND` for hyperfine, and the same with the before build's
# program where one is given; COMMAND names the program as $run.
both() { # name command
    printf '%s\0' "-n" "$1" "$2"
    if [ -n "$before_run" ]; then
        printf '%s\0' "-n" "before: $1" "${2//"$run"/"$before_run"}"
    fi
}
# Reads what `both` printed into the array `commands`.
commands_of() { mapfile -d '' commands; }

# The same fields as bench/cli-vs-faker.sh writes.
npm install --silent --no-audit --no-fund --prefix "$work" @faker-js/faker >/dev/null
faker_version=$(node -p "require('$work/node_modules/@faker-js/faker/package.json').version")
sed -n '/^cat >"\$work\/faker.mjs" <<'"'"'JS'"'"'$/,/^JS$/p' bench/cli-vs-faker.sh | sed '1d;$d' >"$work/faker.mjs"
[ -s "$work/faker.mjs" ] || { echo "cannot find the faker script in bench/cli-vs-faker.sh" >&2; exit 1; }

echo "tavrinel-generate: $program${before_run:+, before: $before_program}"
echo "@faker-js/faker $faker_version, node $(node --version), $cores cores"

commands_of < <(both "tavrinel-generate --version" "$run --version"
    both "10 records --info both --identity" "$run --count 10 --info both --identity --output jsonl"
    both "1 record --category Polish" "$run --count 1 --category Polish")
hyperfine -N --warmup 3 --runs "$small_runs" --export-json "$work/small.json" "${commands[@]}" \
    -n "faker, 10 records" "node $work/faker.mjs 10" >/dev/null
table "small runs" "$work/small.json"

$run --count "$pipe_records" --info both --output jsonl -o "$work/records.jsonl"
commands_of < <(both "tavrinel-generate | cat > /dev/null" "$run --count $pipe_records --info both --output jsonl | cat > /dev/null"
    both "tavrinel-generate -o /dev/null" "$run --count $pipe_records --info both --output jsonl -o /dev/null")
hyperfine --warmup 1 --runs "$runs" --export-json "$work/pipes.json" "${commands[@]}" \
    -n "cat FILE | cat > /dev/null (same bytes)" "cat $work/records.jsonl | cat > /dev/null" >/dev/null
table "pipes, $pipe_records JSON Lines records ($(du -h "$work/records.jsonl" | cut -f1))" "$work/pipes.json" "$pipe_records"
rm -f "$work/records.jsonl"

commands_of < <(both "threads 1" "$run --count $pipe_records --info both --output jsonl -o /dev/null --threads 1"
    both "threads 2" "$run --count $pipe_records --info both --output jsonl -o /dev/null --threads 2"
    both "threads $cores (all)" "$run --count $pipe_records --info both --output jsonl -o /dev/null --threads $cores")
hyperfine -N --warmup 1 --runs "$runs" --export-json "$work/cores.json" "${commands[@]}" >/dev/null
table "cores, $pipe_records records to /dev/null" "$work/cores.json" "$pipe_records"

# faker makes name, address, telephone, e-mail, user name and birth date; the
# same fields here are --info both --with email,username,birthdate.
commands_of < <(both "tavrinel-generate, faker's fields" "$run --count $identity_records --info both --with email,username,birthdate --output jsonl > /dev/null"
    both "tavrinel-generate --identity" "$run --count $identity_records --info both --identity --output jsonl > /dev/null")
hyperfine --warmup 1 --runs "$runs" --export-json "$work/identity.json" "${commands[@]}" \
    -n "faker, same fields" "node $work/faker.mjs $identity_records identity > /dev/null" >/dev/null
table "whole identities, $identity_records records" "$work/identity.json" "$identity_records"

# What national identity numbers and bank accounts add to a whole identity.
commands_of < <(both "identity without the numbers" "$run --count $identity_records --info both --with email,username,birthdate,age,phone-e164,country-code --output jsonl -o /dev/null"
    both "identity with national-id and bank-account" "$run --count $identity_records --info both --identity --output jsonl -o /dev/null")
hyperfine -N --warmup 1 --runs "$runs" --export-json "$work/numbers.json" "${commands[@]}" >/dev/null
table "identity numbers and bank accounts, $identity_records records" "$work/numbers.json" "$identity_records"

echo
echo "### peak memory (maximum resident set size)"
echo
programs=("$run")
[ -z "$before_run" ] || programs+=("$before_run")
for program_run in "${programs[@]}"; do
    [ "$program_run" = "$run" ] && echo "| records | --threads 1 | --threads 2 |" || echo "| before: records | --threads 1 | --threads 2 |"
    echo "|---|---|---|"
    for count in 1000 "$pipe_records"; do
        line="| $count |"
        for threads in 1 2; do
            kb=$( { /usr/bin/time -f %M $program_run --count "$count" --info both --output jsonl --threads "$threads" -o /dev/null; } 2>&1 | tail -n1)
            line="$line $((kb / 1024)) MiB |"
        done
        echo "$line"
    done
done
