#!/usr/bin/env bash
# Feeds 2,000 whole identities per country from tavrinel-generate to the
# python-stdnum checks: every national identity number and bank account must
# be valid and agree with its record. Then the same with --synthetic-ids:
# Norway and Finland within their test series, every other record unchanged.
#
#   check_generated_identities.sh TAVRINEL_GENERATE DATABASE DATA_DIR
set -euo pipefail

generate=$1
database=$2
data=$3
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

records() {
    local out=$1
    shift
    : >"$out"
    while IFS=$'\t' read -r country _; do
        "$generate" --database "$database" --country "$country" --count 2000 --seed 2026 \
            --as-of 2026-12-15 --age 0-120 --identity --info both --output jsonl "$@" >>"$out"
    done < <("$generate" --database "$database" --list countries)
}

records "$work/plain.jsonl"
"$python" "$here/check_identity_numbers.py" --data "$data" --expect-countries 30 <"$work/plain.jsonl"
"$python" "$here/check_bank_accounts.py" <"$work/plain.jsonl"

records "$work/synthetic.jsonl" --synthetic-ids
"$python" "$here/check_identity_numbers.py" --synthetic --data "$data" --expect-countries 30 \
    <"$work/synthetic.jsonl"
changed=$(diff <(grep -v '"country_code":"\(NO\|FI\)"' "$work/plain.jsonl") \
    <(grep -v '"country_code":"\(NO\|FI\)"' "$work/synthetic.jsonl") | wc -l)
if [ "$changed" -ne 0 ]; then
    echo "--synthetic-ids changed records outside Norway and Finland" >&2
    exit 1
fi
echo "synthetic series: other countries unchanged"
