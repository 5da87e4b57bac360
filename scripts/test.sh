#!/usr/bin/env bash
# Installs the dependencies, then builds and runs every test twice: once in a
# normal build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)

echo "== Source formatting (clang-format) =="
# Every C++ file as .clang-format lays it out; a file that differs fails.
if git rev-parse --git-dir >/dev/null 2>&1; then
    git ls-files -z '*.h' '*.cpp'
else
    find src tests bench -name '*.h' -print0 -o -name '*.cpp' -print0
fi | xargs -0 clang-format --dry-run --Werror
configure_and_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DTAVRINEL_WERROR=ON -DTAVRINEL_BUILD_BENCHMARKS=ON "$@"
    cmake --build "$dir" -j "$jobs"
}

echo "== Normal build =="
# The Python package's tests run with Debian's Python, which install-deps.sh
# gives pytest and pandas; the sanitized build below leaves the module out.
configure_and_build build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVRINEL_BUILD_PYTHON=ON -DPython3_EXECUTABLE=/usr/bin/python3
ctest --test-dir build/test --output-on-failure -j "$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build =="
configure_and_build build/sanitize -DCMAKE_BUILD_TYPE=Debug -DTAVRINEL_SANITIZE=ON
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
LSAN_OPTIONS="suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
    ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
