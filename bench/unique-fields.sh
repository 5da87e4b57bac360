#!/usr/bin/env bash
# What --unique-fields costs, whole process, side by side under hyperfine:
#   10,000,000 whole identities (--identity --info both, CSV to /dev/null)
#   with e-mail addresses, user names, national identity numbers and bank
#   accounts unique, against the same run without --unique-fields; then the
#   same at the largest run the telephone ranges of data/ allow with every
#   field unique, telephone numbers included. Then peak resident memory of
#   the long unique run against a 1,000-record one.
#
#   bash bench/unique-fields.sh [build-dir]     (default build/rel)
#
# UNIQUE_QUICK=1 runs 1,000,000 records and fewer rounds.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/rel}
program=$(realpath "$build/bin/tavrinel-generate")
database=$(realpath "$build/bin/Tavrinel.sqlite")
[ -x "$program" ] && [ -f "$database" ] || { echo "build tavrinel-generate and names_database in $build first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "needs hyperfine" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (package time)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -n "${UNIQUE_QUICK:-}" ]; then records=1000000 runs=3; else records=10000000 runs=5; fi
run="$program --database $database --as-of 2026-12-15 --seed 7 --identity --info both --output csv -o /dev/null"
four=email,username,national-id,bank-account

# The most records every country's telephone ranges give, as the run says.
phones=$( ($run --count "$records" --unique-fields "$four,phone" 2>&1 >/dev/null || true) |
    sed -n 's/.*can differ for at most \([0-9]*\) records.*/\1/p')
phones=${phones:-$records}

echo "## --unique-fields, $records whole identities"
hyperfine --warmup 1 --runs "$runs" --style basic --export-markdown "$work/four.md" \
    -n "without" "$run --count $records" \
    -n "$four" "$run --count $records --unique-fields $four" >/dev/null
cat "$work/four.md"
echo
echo "## Every field, telephone numbers included: $phones whole identities (the most the telephone ranges give)"
hyperfine --warmup 1 --runs "$runs" --style basic --export-markdown "$work/five.md" \
    -n "without" "$run --count $phones" \
    -n "$four,phone" "$run --count $phones --unique-fields $four,phone" >/dev/null
cat "$work/five.md"
echo
echo "## Peak resident memory (KB)"
for count in 1000 "$records"; do
    for fields in "" "--unique-fields $four"; do
        kb=$( { /usr/bin/time -f '%M' $run --count "$count" $fields >/dev/null; } 2>&1 | tail -1)
        printf '| %s records %s | %s |\n' "$count" "${fields:-without}" "$kb"
    done
done
