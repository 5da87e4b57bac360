#!/usr/bin/env bash
# --unique-fields at scale: for every country, 200,000 whole identities in
# which no e-mail address, user name, national identity number, bank account
# or telephone number repeats, their numbers still valid and agreeing with
# their records for python-stdnum. Where a country's numbers cannot give
# 200,000 (its telephone ranges in data/), the run must refuse, saying how
# many it can give, and that many must then hold.
#
#   check_unique_fields.sh TAVRINEL_GENERATE DATABASE DATA_DIR
set -euo pipefail

generate=$1
database=$2
data=$3
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
keys=email,username,national_id,bank_account,telephone,phone_e164

run() {
    local country=$1 count=$2
    "$generate" --database "$database" --country "$country" --count "$count" --seed 2026 \
        --as-of 2026-12-15 --age 0-120 --identity --info both --output jsonl \
        --unique-fields email,username,national-id,bank-account,phone
}

while IFS=$'\t' read -r country _; do
    count=200000
    if ! run "$country" "$count" 2>"$work/error" >"$work/records.jsonl"; then
        most=$(sed -n 's/.* in '"$country"' can differ for at most \([0-9]*\) records of this run.*/\1/p' \
            "$work/error")
        if [ -z "$most" ]; then
            cat "$work/error" >&2
            exit 1
        fi
        echo "$country: refused as it must: $(cat "$work/error")"
        count=$most
        run "$country" "$count" >"$work/records.jsonl"
    fi
    printf '%s: ' "$country"
    "$python" "$here/check_unique_fields.py" --fields "$keys" --expect "$count" \
        --sample "$work/sample.jsonl" <"$work/records.jsonl"
done < <("$generate" --database "$database" --list countries)

"$python" "$here/check_identity_numbers.py" --data "$data" --expect-countries 30 \
    <"$work/sample.jsonl"
"$python" "$here/check_bank_accounts.py" <"$work/sample.jsonl"
