# Sourced by the window benchmarks (X11 and Wine): the desktop
# of desktop.py (an X server of its own with openbox managing it, and on demand a session
# bus with the accessibility bus), ready for a window to be mapped.
#
#   x COMMAND...                    runs COMMAND on that display, :$disp
#   poll SECONDS COMMAND...         tries COMMAND every $poll_interval s (0.1 unless the
#                                   caller sets it) until it succeeds, for up to SECONDS
#   start_desktop TMP_DIR LOG_DIR [accessibility]
#                                   sets disp, desktop_pid (ended by a kill) and, with the
#                                   buses, bus_address; on failure it returns 1 and says
#                                   why in desktop_error

poll_interval=0.1
desktop_py=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/desktop.py

x() { DISPLAY=":$disp" "$@"; }

poll() {
    local deadline=$((${EPOCHREALTIME/./} + $1 * 1000000))
    shift
    until "$@"; do
        ((${EPOCHREALTIME/./} < deadline)) || return 1
        sleep "$poll_interval"
    done
}

start_desktop() {
    local tmp=$1 logs=$2
    desktop_error=
    bus_address=
    # Debian's own python3: the one with the GObject bindings to AT-SPI.
    /usr/bin/python3 "$desktop_py" serve "$logs" ${3:+--accessibility} </dev/null >"$tmp/desktop" \
        2>"$logs/desktop.log" &
    desktop_pid=$!
    desktop_up() { grep -q '^ready$' "$tmp/desktop" 2>/dev/null || ! kill -0 "$desktop_pid" 2>/dev/null; }
    poll 30 desktop_up
    if ! grep -q '^ready$' "$tmp/desktop" 2>/dev/null; then
        desktop_error="no desktop: $(tr '\n' ' ' <"$logs/desktop.log" | head -c 300); see $logs"
        return 1
    fi
    disp=$(sed -n 's/^display //p' "$tmp/desktop")
    bus_address=$(sed -n 's/^bus //p' "$tmp/desktop")
}
