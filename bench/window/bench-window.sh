#!/usr/bin/env bash
# Measures the real window: how much of each figure it shows is the workload, and how much
# the toolkit adds around it. In an X server of its own with openbox, each round starts
# tembrel with the tracing library preloaded; for each test it runs tembrel-bench for the
# test's workload six times, then makes six runs of the test, one at a time, through its
# access key; then it ends the program with "&End". All of it twice by default: with no
# accessibility client, and with an AT-SPI client that reads the window as a screen reader
# does. Then it times cold starts, and prints the figures, the window/headless ratios and
# where the time of a run goes.
#
#   bench-window.sh [--build DIR]... [--rounds N] [--cold N] [--conditions LIST] [--out DIR]
#
#   --build DIR        build tree with bin/tembrel and bin/tembrel-bench (default: build/ at
#                      the top of the source tree); the first also with lib/tembrel-trace.so.
#                      Given more than once, the builds take turns in every round and the
#                      figures of each are printed side by side
#   --rounds N         rounds per condition (default 5)
#   --cold N           cold starts to time (default 5; 0 for none)
#   --conditions LIST  comma-separated, of "plain" and "atspi" (default: both)
#   --out DIR          keeps the traces, figures and logs there (default: a temporary folder)
#
# The targets it prints are for information: the exit status only says whether the
# benchmark itself could run and read every run's figure.
# shellcheck disable=SC2317 # functions run through poll and the traps
set -u -o pipefail

here=$(cd "$(dirname "$0")" && pwd)
builds=()
rounds=5
cold=5
conditions=plain,atspi
out=

usage() {
    sed -n '/^#   bench-window.sh/,/^#   --out/p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}
while [ $# -gt 0 ]; do
    case $1 in
    --build) builds+=("${2:?}"); shift 2 ;;
    --rounds) rounds=${2:?}; shift 2 ;;
    --cold) cold=${2:?}; shift 2 ;;
    --conditions) conditions=${2:?}; shift 2 ;;
    --out) out=${2:?}; shift 2 ;;
    *) usage ;;
    esac
done
[[ $rounds =~ ^[1-9][0-9]*$ && $cold =~ ^[0-9]+$ ]] || usage
IFS=, read -r -a conditions <<<"$conditions"
for condition in "${conditions[@]}"; do
    [[ $condition = plain || $condition = atspi ]] || usage
done

[ ${#builds[@]} -gt 0 ] || builds=("$here/../../build")
for b in "${!builds[@]}"; do
    builds[b]=$(cd "${builds[b]}" 2>/dev/null && pwd) || { echo "bench-window: no build tree ${builds[b]}" >&2; exit 2; }
    for file in "${builds[b]}/bin/tembrel" "${builds[b]}/bin/tembrel-bench"; do
        [ -x "$file" ] || { echo "bench-window: $file is missing; build first" >&2; exit 2; }
    done
done
trace_library=${builds[0]}/lib/tembrel-trace.so
[ -e "$trace_library" ] || { echo "bench-window: $trace_library is missing; build first" >&2; exit 2; }
# The AT-SPI client needs Debian's own python3, which has the GObject bindings.
system_python=/usr/bin/python3

tmp=$(mktemp -d)
if [ -z "$out" ]; then
    out=$tmp/out
fi
mkdir -p "$out" || exit 2
out=$(cd "$out" && pwd)

# Nothing here talks to the caller's own display or session bus. Without a screen reader
# there is no session bus at all: an address where none listens, so that no client starts
# one for the display on its own (D-Bus autolaunch).
unset DISPLAY WAYLAND_DISPLAY
no_session_bus=unix:path=$tmp/no-session-bus
export DBUS_SESSION_BUS_ADDRESS=$no_session_bus
app_env=(env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS
    -u QT_FONT_DPI -u QT_ENABLE_HIGHDPI_SCALING -u QT_AUTO_SCREEN_SCALE_FACTOR -u QT_ACCESSIBILITY
    -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON -u QT_XCB_NO_MITSHM -u LD_PRELOAD)

desktop_pid=
app_pid=
reader_pid=
disp=

stop_pids() {
    local pid
    for pid in "$@"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null
    done
    for pid in "$@"; do
        [ -n "$pid" ] && wait "$pid" 2>/dev/null
    done
}
cleanup() {
    local status=$?
    stop_pids "$app_pid" "$reader_pid" "$desktop_pid"
    rm -rf "$tmp"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

fail() {
    echo "bench-window: $*" >&2
    exit 1
}

# x and poll, and the desktop of the end-to-end tests; a run's end is looked for often.
. "$here/../../tests/e2e/desktop.sh"
poll_interval=0.02

# ---- the program

win=
alive() { [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; }
find_window() {
    alive || return 0
    win=$(x xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1)
    [ -n "$win" ]
}
is_active() { [ "$(x xdotool getactivewindow 2>/dev/null)" = "$win" ]; }

# Waits up to SECONDS for the program to end, then makes sure it has.
end_app() {
    poll "$1" eval '! alive'
    stop_pids "$app_pid"
    app_pid=
}

# Elapsed texts written so far into trace FILE.
results_in() { grep -c ' seconds$' "$1" 2>/dev/null; }
results_reach() { [ "$(results_in "$1")" -ge "$2" ]; }

declare -A workloads=([l]=long [s]=short [v]=variant)

# One round of one build: in one session of the program, for each test six headless calls
# of its workload, then six runs of the test, one at a time. Its files are named after the
# condition, the build's number and the round.
window_round() { # CONDITION BUILD ROUND
    local set=$1-$2 build=${builds[$2 - 1]} trace key test run done_runs=0
    trace=$out/trace-$set-$3.txt
    : >"$trace"
    win=
    "${app_env[@]}" DISPLAY=":$disp" LD_PRELOAD="$trace_library" TEMBREL_TRACE="$trace" \
        "$build/bin/tembrel" </dev/null >"$out/tembrel-$set-$3.log" 2>&1 &
    app_pid=$!
    poll 10 find_window
    [ -n "$win" ] || fail "$set round $3: no visible window of the program after 10 s; see $out/tembrel-$set-$3.log"
    poll 10 is_active || fail "$set round $3: the window never became active"
    sleep 0.5 # let it settle, as a user would look before clicking
    for key in l s v; do
        headless_calls "$build" "$out/headless-$set-$3-${workloads[$key]}" "${workloads[$key]}"
        for run in 1 2 3 4 5 6; do
            x xdotool key "alt+$key"
            done_runs=$((done_runs + 1))
            poll 30 results_reach "$trace" "$done_runs" ||
                fail "$set round $3: run $run of alt+$key gave no elapsed text after 30 s; see $trace"
            sleep 0.2 # the window repaints its last texts before the next click
        done
    done
    x xdotool key alt+e
    end_app 10
    test=$(results_in "$trace")
    [ "$test" -eq 18 ] || fail "$set round $3: $test elapsed texts instead of 18"
}

headless_calls() { # BUILD FILES WORKLOAD: figures in FILES.txt, trace in FILES.trace
    # Traced too: the stopwatch's own readings give the intervals to the nanosecond.
    env LD_PRELOAD="$trace_library" TEMBREL_TRACE="$2.trace" \
        "$1/bin/tembrel-bench" --workload="$3" --calls=6 >"$2.txt" ||
        fail "tembrel-bench --workload=$3 --calls=6 failed"
}

# ---- the desktop of each condition: with "atspi", a session bus with the accessibility
# bus, and an AT-SPI client reading the window as a screen reader does

start_condition() { # CONDITION
    mkdir -p "$out/desktop-$1"
    if [ "$1" = plain ]; then
        start_desktop "$tmp" "$out/desktop-$1" || fail "$desktop_error"
        return 0
    fi
    start_desktop "$tmp" "$out/desktop-$1" accessibility || fail "$desktop_error"
    export DBUS_SESSION_BUS_ADDRESS=$bus_address
    DISPLAY=":$disp" "$system_python" "$here/atspi-reader.py" "$out/atspi-reader.txt" </dev/null \
        >"$out/atspi-reader.log" 2>&1 &
    reader_pid=$!
    reader_ready() { grep -q '^listening' "$out/atspi-reader.log" 2>/dev/null; }
    poll 20 reader_ready || fail "the AT-SPI client did not start; see $out/atspi-reader.log"
}

stop_condition() {
    stop_pids "$reader_pid" "$desktop_pid"
    reader_pid=
    desktop_pid=
    export DBUS_SESSION_BUS_ADDRESS=$no_session_bus
}

# What summarise.py reads: one line per condition and build.
: >"$out/sets.txt"
for condition in "${conditions[@]}"; do
    for b in "${!builds[@]}"; do
        printf '%s\t%s\t%s\t%s\n' "$condition-$((b + 1))" "$condition" "$rounds" "${builds[b]}" >>"$out/sets.txt"
    done
done

for condition in "${conditions[@]}"; do
    start_condition "$condition"
    for ((round = 1; round <= rounds; round++)); do
        for b in "${!builds[@]}"; do
            echo "bench-window: $condition, round $round of $rounds, build $((b + 1)) of ${#builds[@]}" >&2
            window_round "$condition" $((b + 1)) "$round"
        done
    done
    stop_condition
done

# ---- cold starts: a new user each time, no session bus, no caches

start_condition plain
for b in "${!builds[@]}"; do
    : >"$out/cold-$((b + 1)).txt"
done
for ((launch = 1; launch <= cold * ${#builds[@]}; launch++)); do
    b=$(((launch - 1) % ${#builds[@]}))
    home=$tmp/cold-$launch
    mkdir -p "$home"/{config,cache,data,state,runtime}
    chmod 700 "$home/runtime"
    win=
    started=${EPOCHREALTIME/./}
    "${app_env[@]}" -u XDG_DATA_DIRS -u XDG_CONFIG_DIRS HOME="$home" XDG_CONFIG_HOME="$home/config" \
        XDG_CACHE_HOME="$home/cache" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
        XDG_RUNTIME_DIR="$home/runtime" DISPLAY=":$disp" "${builds[b]}/bin/tembrel" </dev/null \
        >"$out/tembrel-cold-$launch.log" 2>&1 &
    app_pid=$!
    poll 10 find_window
    shown=${EPOCHREALTIME/./}
    [ -n "$win" ] || fail "cold start $launch: no visible window after 10 s"
    echo "$(((shown - started) / 1000))" >>"$out/cold-$((b + 1)).txt"
    x wmctrl -i -c "$win"
    end_app 10
    rm -rf "$home"
done

stop_condition
python3 "$here/summarise.py" "$out"
