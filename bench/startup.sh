#!/usr/bin/env bash
# Start-up of Tavrinel against a bare Qt window showing one label of the same
# size, built from the same Qt: time from exec until the window is mapped, the
# CPU time used by then, and resident memory once the window has settled. Both run under one private Xvfb, turn
# about (baseline, Tavrinel, baseline, ...), so that load on the machine hits
# both alike; the table gives medians and Tavrinel's ratios to the baseline.
#
#   bash bench/startup.sh [build-dir] [runs]
#
# The build directory must be configured with -DTAVRINEL_BUILD_BENCHMARKS=ON
# (default build/dev); runs defaults to 21, settle time to 500 ms
# (STARTUP_SETTLE_MS).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/dev}
runs=${2:-21}
settle=${STARTUP_SETTLE_MS:-500}

cmake --build "$build" --target tavrinel names_database startup_baseline startup_probe >/dev/null
bin=$(realpath "$build/bin")
probe=$bin/startup_probe

# A private X server; -displayfd picks a free display number.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
xvfb=$!
results=$(mktemp)
runtime=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$display_file" "$results" "$runtime"' EXIT
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.05
done
[ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$display_file")
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$runtime
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS

# Tavrinel opens its database from the working directory.
cd "$bin"
measure() { # name program
    "$probe" "$settle" "$2" | sed "s/^/$1 /" >>"$results"
}

# One untimed start of each fills the file cache.
"$probe" 0 "$bin/startup_baseline" >/dev/null
"$probe" 0 "$bin/tavrinel" >/dev/null
for _ in $(seq "$runs"); do
    measure baseline "$bin/startup_baseline"
    measure tavrinel "$bin/tavrinel"
done

median() { # name column
    awk -v name="$1" -v column="$2" '$1 == name { print $column }' "$results" | sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

base_ms=$(median baseline 2)
base_cpu=$(median baseline 3)
base_kb=$(median baseline 4)
app_ms=$(median tavrinel 2)
app_cpu=$(median tavrinel 3)
app_kb=$(median tavrinel 4)
awk -v runs="$runs" -v settle="$settle" -v bms="$base_ms" -v bcpu="$base_cpu" -v bkb="$base_kb" \
    -v ams="$app_ms" -v acpu="$app_cpu" -v akb="$app_kb" 'BEGIN {
    printf "medians of %d interleaved runs; memory read %d ms after the window mapped\n", runs, settle
    printf "| program | exec to visible | CPU until visible | VmRSS once shown |\n|---|---|---|---|\n"
    printf "| label window (baseline) | %.1f ms | %.1f ms | %.1f MiB |\n", bms, bcpu, bkb / 1024
    printf "| tavrinel | %.1f ms | %.1f ms | %.1f MiB |\n", ams, acpu, akb / 1024
    printf "| ratio | %.2f | %.2f | %.2f |\n", ams / bms, acpu / bcpu, akb / bkb
}'
