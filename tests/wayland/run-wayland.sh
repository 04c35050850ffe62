#!/usr/bin/env bash
# The window under Wayland alone: in a headless weston of its own, with no X display, the
# program must open its window on Qt's Wayland platform plugin, show its buttons, and end
# with status 0 when "End" is pressed. It is pressed over AT-SPI, on a session bus of our
# own, as weston's headless backend has no input device to press it with. Started with too
# few files left to open, it must say so in one line and end with status 1.
#
#   run-wayland.sh path/to/tembrel OUTPUT_DIR
set -uo pipefail
bin=${1:?usage: run-wayland.sh path/to/tembrel OUTPUT_DIR}
out=${2:?usage: run-wayland.sh path/to/tembrel OUTPUT_DIR}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
tmp=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    [ -n "${bus_pid:-}" ] && kill "$bus_pid" 2>/dev/null
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP
fail() {
    echo "FAIL: $*"
    exit 1
}
poll() { # SECONDS COMMAND...: tries COMMAND every 0.1 s until it succeeds
    local deadline=$((${EPOCHREALTIME/./} + $1 * 1000000))
    shift
    until "$@"; do
        ((${EPOCHREALTIME/./} < deadline)) || return 1
        sleep 0.1
    done
}

mkdir -m 700 "$tmp/runtime"
export XDG_RUNTIME_DIR="$tmp/runtime" XDG_CONFIG_HOME="$tmp/config" XDG_CACHE_HOME="$tmp/cache"
unset DISPLAY
socket=tembrel-wayland
weston --backend=headless-backend.so --use-pixman --socket="$socket" --idle-time=0 \
    </dev/null >"$out/weston.log" 2>&1 &
pids+=($!)
poll 10 test -S "$XDG_RUNTIME_DIR/$socket" || fail "weston made no Wayland socket in 10 s; see $out/weston.log"

dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$tmp/bus-address" 4>"$tmp/bus-pid" \
    </dev/null >"$out/dbus.log" 2>&1 || fail "no session bus; see $out/dbus.log"
bus_pid=$(cat "$tmp/bus-pid")
DBUS_SESSION_BUS_ADDRESS=$(cat "$tmp/bus-address")
export DBUS_SESSION_BUS_ADDRESS
/usr/libexec/at-spi-bus-launcher </dev/null >"$out/at-spi.log" 2>&1 &
pids+=($!)
a11y_bus_up() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
poll 10 a11y_bus_up || fail "no accessibility bus after 10 s; see $out/at-spi.log"
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null

env -u QT_QPA_PLATFORM -u QT_SCALE_FACTOR -u QT_FONT_DPI QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" \
    LANG=C.UTF-8 "$bin" </dev/null >"$out/tembrel.log" 2>&1 &
app=$!
pids+=("$app")
press_end() { /usr/bin/python3 "$here/press-end.py" "$app" 2>>"$out/press-end.log"; }
ended() { ! kill -0 "$app" 2>/dev/null; }
pressed_or_ended() { if press_end; then pressed=1; else ended; fi; }
pressed=
poll 20 pressed_or_ended
if [ -z "$pressed" ]; then
    ended && { wait "$app"; fail "tembrel ended with status $? before its window showed; see $out/tembrel.log"; }
    fail "no showing window with an End button over AT-SPI after 20 s; see $out/press-end.log, $out/tembrel.log"
fi
poll 10 ended || fail "tembrel still runs 10 s after End was pressed"
wait "$app"
status=$?
[ "$status" -eq 0 ] || fail "tembrel ended with status $status; see $out/tembrel.log"
grep -qi 'wayland' "$out/tembrel.log" && fail "tembrel said of Wayland: $(grep -i wayland "$out/tembrel.log" | head -n 1)"

# Below the files a start on Wayland needs, one line of the program's own and status 1,
# where GLib ended it in a trap (status 133 at 8) or Qt's Wayland plugin in a crash (139 at
# 10 and 13). The files open before it (3 or more) decide how many more it may open.
for limit in 8 10 13; do
    said=$( (ulimit -n "$limit" && exec env -u QT_SCALE_FACTOR -u QT_FONT_DPI QT_QPA_PLATFORM=wayland \
        WAYLAND_DISPLAY="$socket" LANG=C.UTF-8 "$bin") </dev/null 2>&1)
    status=$?
    refusal="^tembrel: the window cannot be opened: at the limit of $limit open files \(ulimit -n\) the program may open [0-9]+ more, and a start needs 11\$"
    [ "$status" -eq 1 ] && [[ $said =~ $refusal ]] ||
        fail "at ulimit -n $limit: exit status $status, said \"${said:0:300}\""
done
echo "ok: the window opened under weston's headless Wayland and End ended it with status 0; with too few files left to open, it said so"
