#!/usr/bin/env bash
# Installs the dependencies, builds Tavrinel in Release with Debian's own
# compiler and linker flags, makes the Debian packages tavrinel_<version>_<arch>.deb
# and python3-tavrinel_<version>_<arch>.deb in build/package and checks them
# with lintian (any error fails).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

build=build/package
# The flags a package built by the distribution gets, hardening included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DTAVRINEL_BUILD_TESTS=OFF -DTAVRINEL_BUILD_BENCHMARKS=OFF -DTAVRINEL_SANITIZE=OFF \
    -DTAVRINEL_BUILD_PYTHON=ON -DPython3_EXECUTABLE=/usr/bin/python3 \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_STRIP="$PWD/packaging/strip-like-debian.sh"
cmake --build "$build" -j "$(nproc)"

rm -f "$build"/tavrinel_*.deb "$build"/python3-tavrinel_*.deb
(cd "$build" && cpack -G DEB)
for name in tavrinel python3-tavrinel; do
    debs=("$build"/${name}_*.deb)
    if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
        echo "package.sh: expected one ${name}_*.deb in $build, found: ${debs[*]}" >&2
        exit 1
    fi
    deb=${debs[0]}
    echo "== lintian $deb =="
    lintian --display-info --fail-on error "$deb"
    echo "lintian: no errors"
    echo "Package: $PWD/$deb"
done
