#!/usr/bin/env bash
# The README's example: GNU parallel runs the shards of one run side by side,
# and -k puts them together in order, byte for byte the single run.
#   parallel-shards.sh TAVRINEL_GENERATE DATABASE
set -euo pipefail
generate=$1
database=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run=(--database "$database" --seed 42 --count 10000 --identity --info both --as-of 2026-12-15)
for format in csv json; do
    "$generate" "${run[@]}" --output "$format" >"$work/whole"
    seq 1 4 | parallel --will-cite -k "$generate" "${run[@]}" --output "$format" --shard {}/4 \
        >"$work/sharded"
    cmp "$work/whole" "$work/sharded"
    echo "$format: 4 shards through GNU parallel equal the whole run"
done
