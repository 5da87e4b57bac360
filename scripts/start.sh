#!/usr/bin/env bash
# Installs the dependencies, builds Tavrinel with its names database and starts
# it from the build folder, which holds Tavrinel.sqlite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRINEL_BUILD_TESTS=OFF
cmake --build build/release -j "$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Tavrinel is built (build/release/bin/tavrinel), but no display is available to show its window." >&2
    echo "Start it from a desktop session, or under a virtual display: xvfb-run -a bash scripts/start.sh" >&2
    exit 1
fi
cd build/release/bin
exec ./tavrinel
