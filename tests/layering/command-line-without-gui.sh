#!/usr/bin/env bash
# Fails when a command-line program would load Qt Gui or Qt Widgets: neither
# may be among the libraries its dynamic section needs, nor even on its link
# line, so that it is the build and not the linker's --as-needed that keeps
# them out.
#   command-line-without-gui.sh <readelf> <build dir> <target>=<program>...
set -euo pipefail

readelf=$1 build=$2
shift 2
gui='libQt6(Gui|Widgets)|Qt6::(Gui|Widgets)'
status=0

# The link statement of `target` in build.ninja, or its link.txt under the
# Makefile generators.
link_line() { # target
    if [ -f "$build/build.ninja" ]; then
        awk -v rule="CXX_EXECUTABLE_LINKER__$1_" '
            $1 == "build" && index($0, ": " rule) { found = 1 }
            found && /^$/ { exit }
            found { print }' "$build/build.ninja"
    else
        find "$build" -path "*/CMakeFiles/$1.dir/link.txt" -exec cat {} +
    fi
}

for pair in "$@"; do
    target=${pair%%=*} program=${pair#*=}

    needed=$("$readelf" -d "$program" | grep '(NEEDED)' || true)
    if [ -z "$needed" ]; then
        echo "$target: no NEEDED entries in $program" >&2
        status=1
    elif grep -E "$gui" <<<"$needed" >&2; then
        echo "$target: $program needs Qt's GUI libraries (above)" >&2
        status=1
    fi

    line=$(link_line "$target")
    if [ -z "$line" ]; then
        echo "$target: no link line found in $build" >&2
        status=1
    elif grep -Eo "[^ ]*($gui)[^ ]*" <<<"$line" >&2; then
        echo "$target: its link line names Qt's GUI libraries (above)" >&2
        status=1
    fi
done

[ $status -eq 0 ] && echo "no Qt Gui or Qt Widgets in: ${*%%=*}"
exit $status
