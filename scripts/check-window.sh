#!/usr/bin/env bash
# Usage: check-window.sh FOLDER no-error-box|error-box WM_CLASS COMMAND [ARG...]
# Starts COMMAND (the window program or its launcher) in FOLDER on the X
# display in $DISPLAY, waits for its window, gives the first timer tick (which
# opens the names database) time to run, then checks the window's class and
# whether an error box came up. With SCREENSHOT=FILE it also saves the screen.
set -euo pipefail
if [ $# -lt 4 ]; then
    echo "usage: check-window.sh FOLDER no-error-box|error-box WM_CLASS COMMAND [ARG...]" >&2
    exit 2
fi
folder=$1
expect=$2
wm_class=$3
shift 3

log=$(mktemp)
(cd "$folder" && exec "$@") >"$log" 2>&1 &
pid=$!
stop() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -f "$log"
}
trap stop EXIT

status=0
main=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)
if [ -z "$main" ]; then
    echo "no window of '$*' (pid $pid) appeared within 30 s; its output:" >&2
    cat "$log" >&2
    exit 1
fi
# The tick comes a millisecond after the window shows; the error box, if
# any, within a few hundred on a busy machine.
sleep 2
if ! kill -0 "$pid" 2>/dev/null; then
    echo "'$*' ended on its own; its output:" >&2
    cat "$log" >&2
    exit 1
fi

windows=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true)
dialogs=0
for window in $windows; do
    name=$(xprop -id "$window" _NET_WM_NAME | sed -n 's/^[^=]*= //p')
    type=$(xprop -id "$window" _NET_WM_WINDOW_TYPE | sed -n 's/^[^=]*= //p')
    echo "window $window: title $name, type ${type:-none}"
    case "$type" in *DIALOG*) dialogs=$((dialogs + 1)) ;; esac
done
count=$(echo "$windows" | grep -c . || true)

class=$(xprop -id "$main" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
if [ "$class" != "$wm_class" ]; then
    echo "the window's class is '$class', the desktop entry expects '$wm_class'" >&2
    status=1
fi

case "$expect" in
no-error-box)
    if [ "$count" -ne 1 ] || [ "$dialogs" -ne 0 ]; then
        echo "expected the main window alone, found $count window(s), $dialogs dialog(s)" >&2
        status=1
    fi
    ;;
error-box)
    if [ "$dialogs" -lt 1 ]; then
        echo "expected an error box, found $count window(s) and no dialog" >&2
        status=1
    fi
    ;;
*)
    echo "check-window.sh: unknown expectation '$expect'" >&2
    exit 2
    ;;
esac

if [ -n "${SCREENSHOT:-}" ]; then
    import -window root "$SCREENSHOT"
fi
exit "$status"
