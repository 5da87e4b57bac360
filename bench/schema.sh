#!/usr/bin/env bash
# tavrinel-generate --schema, whole process, side by side under hyperfine,
# printed as markdown tables:
#   columns   a child table of six columns that need no person (sequence,
#             ref, date, decimal, choice, uuid) as CSV, against the people
#             table with six person columns, both on one thread into the same
#             tmpfs folder; people to -o /dev/null shows what the folder costs;
#   shop      examples/shop.yaml at --count-scale 10 as CSV, against `cat`
#             of the files it wrote (bytes per second);
#   memory    peak resident set size of the shop example at scale 1, 100 and 300,
#             on one thread and on one per core;
#   people    a child table's field of its parent's person (person: REF)
#             against the same field of its own person, 1,000,000 children
#             of 2,000,000 parents that have no person columns of their own,
#             on one thread and on one per core.
#
#   bash bench/schema.sh [build-dir [before-build-dir]]   (default build/rel, a Release build)
#
# With a second build folder (another commit's Release build), the people
# runs are made by both programs in the same rounds, "before:" naming the
# other's. SCHEMA_QUICK=1 runs 1,000,000 child rows instead of 5,000,000 (and
# 100,000 children of parents' people) and fewer rounds; SCHEMA_ONLY=people
# runs the people section alone.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/rel}
. bench/common.sh
before_run=""
if [ -n "${2:-}" ]; then
    bench_program "$2"
    before_run="$program --database $database --seed 1 --as-of 2026-12-15 --quiet"
fi
bench_program "$build"

if [ -n "${SCHEMA_QUICK:-}" ]; then
    rows=1000000 runs=3 children=100000
else
    rows=5000000 runs=5 children=1000000
fi
goal=1000000 # child rows per second per thread
memory_goal_kb=8192

command -v hyperfine >/dev/null || { echo "needs hyperfine" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (package time)" >&2; exit 1; }

work=$(mktemp -d)
# Files go to tmpfs where there is one: the disk would time itself, not us.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    out=$(mktemp -d /dev/shm/tavrinel-bench.XXXXXX)
else
    out=$(mktemp -d)
fi
trap 'rm -rf "$work" "$out"' EXIT
run="$program --database $database --seed 1 --as-of 2026-12-15 --quiet"

# The same field of a parent's person and of the row's own, side by side,
# with the before build's program where one is given.
people_section() {
    for whose in parent own; do
        field="{field: name, person: parent_id}"
        [ $whose = parent ] || field="{field: name}"
        cat >"$work/$whose.yaml" <<YAML
tables:
  parents:
    count: $((children * 2))
    columns:
      id: {sequence: {start: 1}, key: true}
  children:
    count: $children
    columns:
      id:        {sequence: {start: 1}, key: true}
      parent_id: {ref: parents.id}
      name:      $field
YAML
    done
    local arguments=() threads whose
    for threads in 1 "$(nproc)"; do
        for whose in parent own; do
            arguments+=(-n "$whose's person, --threads $threads"
                "$run --schema $work/$whose.yaml --output csv --threads $threads -o $out/$whose")
            [ -z "$before_run" ] || arguments+=(-n "before: $whose's person, --threads $threads"
                "$before_run --schema $work/$whose.yaml --output csv --threads $threads -o $out/$whose")
        done
    done
    hyperfine -N --warmup 1 --runs "$runs" --export-json "$work/people.json" "${arguments[@]}" >/dev/null
    table "a field of the parent's person against the row's own, $children children of $((children * 2)) parents, CSV" \
        "$work/people.json" "$children" rows
    rm -rf "$out/parent" "$out/own"
}
if [ "${SCHEMA_ONLY:-}" = people ]; then
    people_section
    exit 0
fi

# The parent table is small beside the child: the child's rows are the ones counted.
cat >"$work/columns.yaml" <<YAML
tables:
  parents:
    count: 10000
    columns:
      id: {sequence: {start: 1}, key: true}
  items:
    count: $rows
    columns:
      id:        {sequence: {start: 1}, key: true}
      parent_id: {ref: parents.id}
      placed:    {date: {from: 2015-01-01, to: 2026-12-15}}
      amount:    {decimal: {min: 0, max: 250000, scale: 2, distribution: lognormal}}
      status:    {choice: {delivered: 80, shipped: 10, cancelled: 5, returned: 5}}
      token:     {uuid: {}}
YAML
people_columns=given_name,surname,email,birthdate,city,telephone

echo "tavrinel-generate: $program"
echo "$(nproc) cores, output folder $out ($(stat -f -c %T "$out"))"

hyperfine -N --warmup 1 --runs "$runs" --export-json "$work/columns.json" \
    -n "schema, 6 columns without people, CSV, --threads 1" "$run --schema $work/columns.yaml --output csv --threads 1 -o $out/columns" \
    -n "people, 6 person columns, CSV, --threads 1" "$run --count $rows --output csv --columns $people_columns --threads 1 -o $out/people.csv" \
    -n "people, same, -o /dev/null" "$run --count $rows --output csv --columns $people_columns --threads 1 -o /dev/null" >/dev/null
table "columns, $rows rows ($(du -h "$out/columns/items.csv" | cut -f1) of CSV), one thread" "$work/columns.json" "$rows" rows
/usr/bin/python3 - "$work/columns.json" "$rows" "$goal" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
rows, goal = int(sys.argv[2]), int(sys.argv[3])
schema, people = rows / results[0]["mean"], rows / results[1]["mean"]
verdict = "meets" if schema >= goal else "misses"
print(f"\n--schema: {schema:,.0f} rows/s on one thread, {schema / people:.2f} × the people table; "
      f"{verdict} the {goal:,} rows/s goal")
PY
rm -rf "$out/columns" "$out/people.csv"

$run --schema examples/shop.yaml --count-scale 10 --output csv -o "$out/shop"
files=$(ls "$out"/shop/*.csv)
bytes=$(cat $files | wc -c)
hyperfine -N --warmup 1 --runs $((runs * 2)) --export-json "$work/shop.json" \
    -n "schema shop.yaml --count-scale 10, CSV" "$run --schema examples/shop.yaml --count-scale 10 --output csv -o $out/shop" \
    -n "cat of the same files" "cat $files" >/dev/null
table "shop example at --count-scale 10, $bytes bytes of CSV in $(echo $files | wc -w) files" "$work/shop.json" "$bytes" bytes
echo
for file in $files; do
    echo "- $(basename "$file"): $(($(wc -l <"$file") - 1)) rows, $(wc -c <"$file") bytes"
done
rm -rf "$out/shop"

echo
echo "### peak memory (maximum resident set size), shop example as CSV"
echo
# One thread, then one per core: each thread holds blocks of its own, which
# grow to their full size only in tables long enough for it.
echo "| --threads | --count-scale | rows | max RSS |"
echo "|---|---|---|---|"
declare -A rss
for threads in 1 "$(nproc)"; do
    for scale in 1 100 300; do
        rss[$threads.$scale]=$( { /usr/bin/time -f %M $run --schema examples/shop.yaml --count-scale "$scale" --threads "$threads" --output csv -o "$out/memory"; } 2>&1 | tail -n1)
        total=0
        for file in "$out"/memory/*.csv; do total=$((total + $(wc -l <"$file") - 1)); done
        echo "| $threads | $scale | $total | $((rss[$threads.$scale] / 1024)) MiB (${rss[$threads.$scale]} kB) |"
        rm -rf "$out/memory"
    done
done
echo
for threads in 1 "$(nproc)"; do
    growth=$((rss[$threads.100] - rss[$threads.1]))
    verdict=$([ "$growth" -le "$memory_goal_kb" ] && echo within || echo beyond)
    echo "--threads $threads: scale 100 against scale 1: $growth kB, $verdict $memory_goal_kb kB;" \
        "scale 300 against 100: $((rss[$threads.300] - rss[$threads.100])) kB."
done

people_section
