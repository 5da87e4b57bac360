#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh, lintian included) and checks
# it as a user gets it: the files it holds, then installed on this machine
# the command-line program, the window started from its menu entry under a
# virtual display, the Python module imported by an ordinary user outside the
# source tree, and finally that removing the packages takes every file with
# them.
#
# It installs and removes the packages "tavrinel" and "python3-tavrinel" on
# this machine: meant for CI and throwaway machines, as root or with sudo.
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
apt_get() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get "$@"; }

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

work=$(mktemp -d)
installed_by_us=""
cleanup() {
    if [ -n "$installed_by_us" ]; then
        for package in python3-tavrinel tavrinel; do
            if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
                apt_get remove -y -q "$package" >/dev/null || true
            fi
        done
    fi
    rm -rf "$work"
}
trap cleanup EXIT

bash scripts/package.sh
build=build/package
deb=$(ls "$build"/tavrinel_*.deb)
python_deb=$(ls "$build"/python3-tavrinel_*.deb)
version=$(dpkg-deb -f "$deb" Version)

# tavrinel-generate is in the package only when the build has its target.
has_generate=""
if ninja -C "$build" -t query tavrinel-generate >/dev/null 2>&1; then
    has_generate=yes
fi
skip_generate() {
    echo "SKIPPED: $* (tavrinel-generate is not part of this build: its CMake target does not exist)"
}

echo "== Package $deb =="
dpkg-deb -f "$deb" Package Version Architecture Installed-Size Depends

echo "== Files in the package (dpkg-deb -c) =="
dpkg-deb -c "$deb" | tee "$work/contents"
awk '{ print $6 }' "$work/contents" | sed -e 's|^\./|/|' -e 's|/$||' >"$work/paths"

app=org.tavrinel.Tavrinel
expected=(
    /usr/bin/tavrinel
    /usr/libexec/tavrinel/tavrinel
    /usr/libexec/tavrinel/Tavrinel.sqlite
    /usr/share/applications/$app.desktop
    /usr/share/metainfo/$app.metainfo.xml
    /usr/share/icons/hicolor/scalable/apps/$app.svg
    /usr/share/man/man1/tavrinel.1.gz
    /usr/share/doc/tavrinel/copyright
    /usr/share/doc/tavrinel/changelog.gz
)
for size in 16 24 32 48 64 72 96 128 256; do
    expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/$app.png")
done
if [ -n "$has_generate" ]; then
    expected+=(/usr/bin/tavrinel-generate /usr/share/man/man1/tavrinel-generate.1.gz
        /usr/share/doc/tavrinel/examples/shop.yaml /usr/share/doc/tavrinel/examples/bank.yaml)
else
    skip_generate "/usr/bin/tavrinel-generate and its manual page are not expected in the package"
fi
missing=0
for path in "${expected[@]}"; do
    grep -qxF "$path" "$work/paths" || { fail "the package lacks $path"; missing=$((missing + 1)); }
done
[ "$missing" -ne 0 ] || pass "the package lists all ${#expected[@]} expected files"

echo "== Package $python_deb =="
dpkg-deb -f "$python_deb" Package Version Architecture Depends
dpkg-deb -c "$python_deb" | tee "$work/python-contents"
site=/usr/lib/python3/dist-packages
python_expected=(
    $site/tavrinel/__init__.py
    $site/tavrinel/_paths.py
    $site/tavrinel/_tavrinel.pyi
    $site/tavrinel/dask.py
    $site/tavrinel/py.typed
    $site/tavrinel/pytest_plugin.py
    $site/tavrinel-$version.dist-info/entry_points.txt
    /usr/share/doc/python3-tavrinel/copyright
    /usr/share/doc/python3-tavrinel/changelog.gz
)
awk '{ print $6 }' "$work/python-contents" | sed -e 's|^\./|/|' -e 's|/$||' >"$work/python-paths"
missing=0
for path in "${python_expected[@]}"; do
    grep -qxF "$path" "$work/python-paths" || { fail "python3-tavrinel lacks $path"; missing=$((missing + 1)); }
done
grep -q "^$site/tavrinel/_tavrinel[.].*[.]so$" "$work/python-paths" ||
    { fail "python3-tavrinel lacks the compiled module"; missing=$((missing + 1)); }
dpkg-deb -f "$python_deb" Depends | grep -q "tavrinel (= $version)" ||
    fail "python3-tavrinel does not depend on tavrinel $version, which holds the database"
[ "$missing" -ne 0 ] || pass "python3-tavrinel lists all its expected files"

echo "== Installing =="
# apt would keep an installed build of the same version instead of this one.
if dpkg-query -W -f='${Status}' tavrinel 2>/dev/null | grep -q "install ok installed"; then
    echo "Removing the tavrinel installed before, to install this build from scratch"
    apt_get remove -y -q tavrinel python3-tavrinel
fi
installed_by_us=yes
apt_get install -y -q "./$deb" "./$python_deb"
dpkg -L tavrinel python3-tavrinel | sort >"$work/installed"
missing=0
for path in "${expected[@]}"; do
    [ -e "$path" ] || { fail "$path is not installed"; missing=$((missing + 1)); }
done
[ "$missing" -ne 0 ] || pass "installed $(grep -c . "$work/installed") paths, the expected files among them"

echo "== Desktop entry and AppStream data, installed =="
if desktop-file-validate /usr/share/applications/$app.desktop >"$work/desktop.out" 2>&1 &&
    [ ! -s "$work/desktop.out" ]; then
    pass "desktop-file-validate: no remarks"
else
    cat "$work/desktop.out" >&2
    fail "desktop-file-validate on the installed desktop entry"
fi
if appstreamcli validate --no-net /usr/share/metainfo/$app.metainfo.xml; then
    pass "appstreamcli validate --no-net"
else
    fail "appstreamcli validate on the installed metainfo"
fi

echo "== tavrinel-generate, installed =="
if [ -n "$has_generate" ]; then
    empty="$work/generate-here"
    mkdir "$empty"
    if (cd "$empty" && tavrinel-generate --count 3 --info both) >"$work/records" 2>"$work/records.err"; then
        cat "$work/records"
        tr -d '\r' <"$work/records" >"$work/records.lf"
        for heading in Name: Address: Phone:; do
            count=$(grep -cxF "$heading" "$work/records.lf" || true)
            [ "$count" -eq 3 ] || fail "expected 3 '$heading' headings, found $count"
        done
        pass "three records with address and telephone from the installed database"
    else
        cat "$work/records.err" >&2
        fail "tavrinel-generate --count 3 --info both failed in a folder without a database"
    fi
    [ -z "$(ls -A "$empty")" ] || fail "tavrinel-generate left files in its working directory: $(ls -A "$empty")"
    reported=$(tavrinel-generate --version)
    expected="tavrinel-generate $version
names database 4 (/usr/libexec/tavrinel/Tavrinel.sqlite)"
    [ "$reported" = "$expected" ] ||
        fail "tavrinel-generate --version says '$reported', the package is $version"
    pass "tavrinel-generate --version: $reported"
    if tavrinel-generate --schema /usr/share/doc/tavrinel/examples/bank.yaml --count-scale 0.01 \
        --output sqlite -o "$work/bank.db" 2>"$work/schema.err" &&
        [ "$(sqlite3 "$work/bank.db" 'PRAGMA foreign_keys=ON; PRAGMA foreign_key_check;
            SELECT count(*) FROM transfers;')" = 50 ]; then
        pass "the installed bank example as SQLite: 50 transfers, every foreign key resolves"
    else
        cat "$work/schema.err" >&2
        fail "tavrinel-generate --schema on the installed bank example"
    fi
else
    skip_generate "tavrinel-generate --count 3 --info both"
fi

echo "== import tavrinel, installed =="
# As an ordinary user would: outside the source tree, with nothing on
# PYTHONPATH, and as a user other than root where the check runs as root.
as_user() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u nobody -- "$@"
    else
        "$@"
    fi
}
if (cd / && as_user env -i PATH=/usr/bin:/bin HOME=/nonexistent /usr/bin/python3 -c "
import importlib.metadata, tavrinel
assert tavrinel.__file__.startswith('$site/tavrinel/'), tavrinel.__file__
gen = tavrinel.Generator(seed=1, as_of='2026-12-15')
people = gen.records(3, info='both', identity=True)
assert len(people) == 3 and isinstance(people[0]['age'], int)
plugins = [entry.value for entry in importlib.metadata.entry_points(group='pytest11')]
assert 'tavrinel.pytest_plugin' in plugins, plugins
print(gen.database, '->', people[0]['name'], people[0]['birthdate'], people[0]['country'])
import tavrinel.dask
frame = tavrinel.dask.records(3, npartitions=2, seed=1, as_of='2026-12-15', info='both',
                              identity=True)
assert frame.compute().to_dict('records')[0]['name'] == people[0]['name']
") >"$work/python.out" 2>&1; then
    cat "$work/python.out"
    pass "import tavrinel: three records from the installed database, the same as a Dask DataFrame, the pytest plugin registered"
else
    cat "$work/python.out" >&2
    fail "import tavrinel as an ordinary user outside the source tree"
fi

echo "== The window, started from its menu entry =="
desktop=/usr/share/applications/$app.desktop
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | head -n 1)
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop" | head -n 1)
echo "Exec=$exec_line  StartupWMClass=$wm_class"
# The Exec line's words without the desktop's field codes (%f, %U, ...).
exec_words=()
for word in $exec_line; do
    case "$word" in %?) ;; *) exec_words+=("$word") ;; esac
done
window_check() { xvfb-run -a -s "-screen 0 1280x1024x24" bash scripts/check-window.sh "$@"; }
neutral="$work/neutral"
mkdir "$neutral"
if window_check "$neutral" no-error-box "$wm_class" "${exec_words[@]}"; then
    pass "the window opens from its menu entry, finds its database and shows no error box"
else
    fail "the window started from its menu entry"
fi
# Proof that the check above sees an error box when there is one: the
# program itself, started in a folder without a database.
no_database="$work/no-database"
mkdir "$no_database"
if window_check "$no_database" error-box "$wm_class" /usr/libexec/tavrinel/tavrinel; then
    pass "started without a database, the window shows its error box"
else
    fail "the window started without a database"
fi

echo "== Removing =="
apt_get remove -y -q python3-tavrinel tavrinel
installed_by_us=""
left=()
while IFS= read -r path; do
    [ -e "$path" ] || [ -L "$path" ] || continue
    if [ -d "$path" ] && [ ! -L "$path" ]; then
        # A directory stays when other packages' files still live in it.
        if [ -n "$(ls -A "$path")" ] || dpkg -S "$path" >/dev/null 2>&1; then
            continue
        fi
    fi
    left+=("$path")
done <"$work/installed"
for private in /usr/libexec/tavrinel /usr/share/doc/tavrinel /usr/share/doc/python3-tavrinel \
    $site/tavrinel $site/tavrinel-$version.dist-info; do
    [ ! -e "$private" ] || left+=("$private")
done
if [ ${#left[@]} -eq 0 ]; then
    pass "apt-get remove took every installed file of both packages with it"
else
    fail "left behind after removal: ${left[*]}"
fi

if [ "$failures" -ne 0 ]; then
    echo "check-package.sh: $failures check(s) failed" >&2
    exit 1
fi
echo "check-package.sh: the packages $deb and $python_deb passed"
