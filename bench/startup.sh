#!/usr/bin/env bash
# Start-up of Tavrinel against a bare Qt window showing one label of the same
# size, built from the same Qt: time from exec until the window is mapped, the
# CPU time used by then, time from exec until the program first draws into
# the window, and resident memory once the window has settled. Both run under one private Xvfb, turn
# about (baseline, Tavrinel, baseline, ...), so that load on the machine hits
# both alike; the table gives medians and Tavrinel's ratios to the baseline.
#
#   bash bench/startup.sh [build-dir] [runs]
#
# The build directory must be configured with -DTAVRINEL_BUILD_BENCHMARKS=ON
# (default build/dev); runs defaults to 21, settle time to 500 ms
# (STARTUP_SETTLE_MS). STARTUP_COMPARE=<bin folder of another build> adds
# that build's Tavrinel to the same rounds, for a before and after.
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

# The programs in the order each round starts them: name, folder, executable.
# Tavrinel opens its database from its working directory, its own folder.
programs=("baseline|$bin|startup_baseline" "tavrinel|$bin|tavrinel")
if [ -n "${STARTUP_COMPARE:-}" ]; then
    # Another build of Tavrinel (for example of an older commit) in the same rounds.
    programs+=("compared|$(realpath "$STARTUP_COMPARE")|tavrinel")
fi
measure() { # name folder executable settle-ms
    (cd "$2" && "$probe" "$4" "$2/$3") | sed "s/^/$1 /"
}

# One untimed start of each fills the file cache.
for program in "${programs[@]}"; do
    IFS='|' read -r name folder executable <<<"$program"
    measure "$name" "$folder" "$executable" 0 >/dev/null
done
for _ in $(seq "$runs"); do
    for program in "${programs[@]}"; do
        IFS='|' read -r name folder executable <<<"$program"
        measure "$name" "$folder" "$executable" "$settle" >>"$results"
    done
done

echo "medians of $runs interleaved runs; memory read $settle ms after the first drawing"
echo "| program | exec to mapped | CPU until mapped | exec to first drawing | VmRSS once shown |"
echo "|---|---|---|---|---|"
awk '
    { for (c = 2; c <= 5; c++) values[$1, c] = values[$1, c] " " $c; seen[$1] = 1 }
    function median(list,    v, n, i, j, t) {
        n = split(list, v, " ")
        for (i = 2; i <= n; i++)
            for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    END {
        for (c = 2; c <= 5; c++) base[c] = median(values["baseline", c])
        split("baseline tavrinel compared", order, " ")
        for (k = 1; k <= 3; k++) {
            name = order[k]
            if (!(name in seen)) continue
            label = name == "baseline" ? "label window (baseline)" : name == "compared" ? "tavrinel, compared build" : "tavrinel"
            line = "| " label
            for (c = 2; c <= 5; c++) {
                m = median(values[name, c])
                shown = c == 5 ? sprintf("%.1f MiB", m / 1024) : sprintf("%.1f ms", m)
                line = line sprintf(" | %s (%.2f)", shown, m / base[c])
            }
            print line " |"
        }
        print "(in brackets: the ratio to the baseline)"
    }' "$results"
