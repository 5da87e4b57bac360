#!/usr/bin/env bash
# Installs what building, running and testing Tavrinel needs on Debian 12.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang-format
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
    libsqlite3-dev sqlite3 python3 hyperfine parallel
    libgtest-dev libgmock-dev libbenchmark-dev
    libcli11-dev libicu-dev libphonenumber-dev python3-stdnum python3-yaml
    dpkg-dev fakeroot file scdoc lintian appstream desktop-file-utils
    fonts-wine fonts-dejavu-core
    libx11-dev libxcb1-dev libxcb-damage0-dev xvfb xauth xdotool x11-utils
    postgresql postgresql-client mariadb-server mariadb-client
    pybind11-dev python3-dev python3-pytest python3-pytest-xdist python3-pandas python3-fake-factory
    python3-dask python3-distributed python3-sqlalchemy
    libyaml-cpp-dev
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
# The database tests start throwaway servers of their own on private sockets
# (tests/databases/servers.sh); the packages' system instances are not wanted,
# so they are kept from starting while installing.
if [ ! -e /usr/sbin/policy-rc.d ]; then
    printf '#!/bin/sh\nexit 101\n' | $sudo tee /usr/sbin/policy-rc.d >/dev/null
    $sudo chmod 755 /usr/sbin/policy-rc.d
    trap '$sudo rm -f /usr/sbin/policy-rc.d' EXIT
fi
echo "Installing: ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
