#!/usr/bin/env bash
# How many telephone numbers of each country the newest published
# numbering-plan metadata counts valid: installs the latest libphonenumber-js
# from npm into a temporary folder (never a dependency of the project), has
# tavrinel-generate write COUNT records per country and prints a table.
#
#   tools/phone-audit.sh TAVRINEL_GENERATE [DATABASE] [COUNT]
#
# COUNT defaults to 100000; DATABASE to the one tavrinel-generate finds.
# Needs node and npm, and the network for npm.
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 TAVRINEL_GENERATE [DATABASE] [COUNT]" >&2
    exit 2
fi
generate=$1
database=()
if [ $# -ge 2 ] && [ -n "$2" ]; then
    database=(--database "$2")
fi
count=${3:-100000}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
npm install --prefix "$work" --no-audit --no-fund --no-save --silent libphonenumber-js@latest \
    >/dev/null
version=$(node -p "require('$work/node_modules/libphonenumber-js/package.json').version")

echo "libphonenumber-js $version, $count records per country"
printf 'ISO\trecords\tvalid\tshare\tsome invalid numbers\n'
"$generate" "${database[@]}" --list countries | cut -f1 | while IFS= read -r country; do
    "$generate" "${database[@]}" --country "$country" --count "$count" --seed 20261215 \
        --info both --columns phone_e164,country_code --output csv
done | NODE_PATH="$work/node_modules" node "$here/phone-audit.js"
