#!/usr/bin/env bash
# The README's example: GNU parallel runs the shards of one run side by side,
# and -k puts them together in order, byte for byte the single run.
# A schema run's shards go one folder each, and each table's files put
# together in order are that table.
#   parallel-shards.sh TAVRINEL_GENERATE DATABASE EXAMPLES_DIR
set -euo pipefail
generate=$1
database=$2
examples=$3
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

cd "$work"
schema=(--database "$database" --schema "$examples/shop.yaml" --count-scale 2 --seed 7)
"$generate" "${schema[@]}" --output csv -o whole-shop
parallel --will-cite "$generate" "${schema[@]}" --output csv --shard {}/8 -o shop-part{} ::: $(seq 8)
for table in customers products orders order_lines; do
    cat shop-part{1..8}/$table.csv >$table.csv
    cmp whole-shop/$table.csv $table.csv
done
echo "schema: 8 shards through GNU parallel give each table of the whole run"
