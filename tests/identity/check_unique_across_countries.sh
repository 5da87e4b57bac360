#!/usr/bin/env bash
# --unique-fields over every country at once: ten million records in which no
# e-mail address, user name, national identity number or bank account
# repeats, whatever the countries of the two records (Denmark and Greenland
# share one register; Iceland's and Denmark's numbers, among others, are
# written alike). Counted by sort and uniq, not by our own code.
#
#   check_unique_across_countries.sh TAVRINEL_GENERATE DATABASE [COUNT]
set -euo pipefail

generate=$1
database=$2
count=${3:-10000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fields=(email username national_id bank_account)

"$generate" --database "$database" --count "$count" --seed 2026 --as-of 2026-12-15 \
    --output csv --csv-delimiter '\t' --quiet \
    --columns "$(IFS=,; echo "${fields[*]}")" \
    --unique-fields email,username,national-id,bank-account -o "$work/records.tsv"

lines=$(($(wc -l <"$work/records.tsv") - 1))
if [ "$lines" -ne "$count" ]; then
    echo "$lines records, not $count" >&2
    exit 1
fi
failed=0
for i in "${!fields[@]}"; do
    tail -n +2 "$work/records.tsv" | cut -f $((i + 1)) | LC_ALL=C sort -S 25% -T "$work" |
        LC_ALL=C uniq -d >"$work/repeated"
    repeated=$(wc -l <"$work/repeated")
    echo "${fields[$i]}: $repeated values repeated in $count records"
    if [ "$repeated" -ne 0 ]; then
        head -5 "$work/repeated" >&2
        failed=1
    fi
done
exit "$failed"
