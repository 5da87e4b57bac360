#!/usr/bin/env bash
# Whole-process comparison of tavrinel-generate with the npm package
# @faker-js/faker writing the same fields as JSON Lines, records per second for
# every output format, and peak memory for short and long runs.
#
#   bash bench/cli-vs-faker.sh [build-dir]     (default build/bench, a Release build)
#
# faker is installed into a temporary folder for this run only; it is never a
# dependency of the project.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/bench}
program=$PWD/$build/bin/tavrinel-generate
database=$PWD/$build/bin/Tavrinel.sqlite
records=${RECORDS:-1000000}
faker_records=${FAKER_RECORDS:-$records}
# Per format, long enough that loading the database (about 0.15 s) weighs little.
format_records=${FORMAT_RECORDS:-10000000}
[ -x "$program" ] || { echo "build $program first" >&2; exit 1; }

missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v npm >/dev/null || missing+=(npm)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
    apt-get update -q && apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
npm install --silent --no-audit --no-fund --prefix "$work" @faker-js/faker >/dev/null
faker_version=$(node -p "require('$work/node_modules/@faker-js/faker/package.json').version")

# The same fields as `--info both --output jsonl`; with "identity", as
# `--info both --identity`: also e-mail address, user name and birth date made
# from the same person.
cat >"$work/faker.mjs" <<'JS'
import { faker } from '@faker-js/faker';
const count = Number(process.argv[2]);
const identity = process.argv[3] === 'identity';
const userName = faker.internet.username ?? faker.internet.userName;
let chunk = [];
for (let i = 0; i < count; ++i) {
    const sex = faker.person.sexType();
    const firstName = faker.person.firstName(sex);
    const lastName = faker.person.lastName(sex);
    const record = {
        gender: sex, given_name: firstName, middle_initial: faker.string.alpha({ casing: 'upper' }),
        surname: lastName, name: `${firstName} ${lastName}`, street: faker.location.streetAddress(),
        city: faker.location.city(), state: faker.location.state(),
        postcode: faker.location.zipCode(), country: faker.location.country(),
        telephone: faker.phone.number(),
    };
    if (identity) {
        record.email = faker.internet.email({ firstName, lastName, provider: 'example.com' });
        record.username = userName({ firstName, lastName });
        record.birthdate = faker.date.birthdate({ mode: 'age', min: 18, max: 80 })
            .toISOString().slice(0, 10);
    }
    chunk.push(JSON.stringify(record));
    if (chunk.length === 10000) {
        process.stdout.write(chunk.join('\n') + '\n');
        chunk = [];
    }
}
if (chunk.length) process.stdout.write(chunk.join('\n') + '\n');
JS

echo "== tavrinel-generate ($records records) vs @faker-js/faker $faker_version ($faker_records records), JSON Lines =="
hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/versus.json" \
    -n tavrinel-generate "$program --database $database --count $records --info both --output jsonl --seed 1" \
    -n faker "node $work/faker.mjs $faker_records"

echo "== tavrinel-generate, every output format ($format_records records) =="
hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/formats.json" \
    -n '{format}' --parameter-list format text,csv,json,jsonl \
    "$program --database $database --count $format_records --info both --output {format} --seed 1"

echo "== whole identities: tavrinel-generate ($records records) vs @faker-js/faker ($faker_records records), JSON Lines =="
hyperfine --warmup 1 --runs "${RUNS:-5}" --export-json "$work/identity.json" \
    -n tavrinel-generate "$program --database $database --count $records --info both --identity --as-of 2026-12-15 --output jsonl --seed 1" \
    -n faker "node $work/faker.mjs $faker_records identity"

python3 - "$work/identity.json" "$records" "$faker_records" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
records, faker_records = int(sys.argv[2]), int(sys.argv[3])
print("\n| whole identities | records | mean time | records/s |\n|---|---|---|---|")
rate = {}
for r in results:
    n = faker_records if r["command"] == "faker" else records
    rate[r["command"]] = n / r["mean"]
    print(f"| {r['command']} | {n:,} | {r['mean']:.3f} s | {n / r['mean']:,.0f} |")
print(f"\ntavrinel-generate / faker, whole identities per second: {rate['tavrinel-generate'] / rate['faker']:.0f}x")
PY

python3 - "$work/versus.json" "$work/formats.json" "$records" "$faker_records" "$format_records" <<'PY'
import json, sys
versus, formats = (json.load(open(p))["results"] for p in sys.argv[1:3])
records, faker_records, format_records = (int(n) for n in sys.argv[3:6])
rate = {r["command"]: (records if r["command"] != "faker" else faker_records) / r["mean"] for r in versus}
print("\n| program | records | mean time | records/s |\n|---|---|---|---|")
for r in versus:
    n = records if r["command"] != "faker" else faker_records
    print(f"| {r['command']} | {n:,} | {r['mean']:.3f} s | {n / r['mean']:,.0f} |")
print(f"\ntavrinel-generate / faker, records per second: {rate['tavrinel-generate'] / rate['faker']:.0f}x")
print(f"\n| format ({format_records:,} records) | mean time | records/s |\n|---|---|---|")
for r in formats:
    print(f"| {r['command']} | {r['mean']:.3f} s | {format_records / r['mean']:,.0f} |")
PY

echo "== peak memory (maximum resident set size) =="
for count in 1000 10000000; do
    /usr/bin/time -f "$count records: %M KB" \
        "$program" --database "$database" --count "$count" --info both --output jsonl >/dev/null
done
