# Sourced by the end-to-end tests (Linux and Wine) and the window benchmarks (X11 and
# Wine): an X server of their own with openbox managing it, ready for a window to be mapped.
#
#   x COMMAND...                    runs COMMAND on that display, :$disp
#   poll SECONDS COMMAND...         tries COMMAND every $poll_interval s (0.1 unless the
#                                   caller sets it) until it succeeds, for up to SECONDS
#   start_desktop TMP_DIR LOG_DIR   sets disp, xvfb_pid and wm_pid; on failure it returns 1
#                                   and says why in desktop_error

poll_interval=0.1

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
    local tmp=$1 logs=$2 probe_pid
    desktop_error=
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$tmp/display" \
        </dev/null >"$logs/xvfb.log" 2>&1 &
    xvfb_pid=$!
    display_known() { grep -q '^[0-9][0-9]*$' "$tmp/display" 2>/dev/null; }
    if ! poll 10 display_known; then
        desktop_error="Xvfb gave no display number after 10 s; see $logs/xvfb.log"
        return 1
    fi
    disp=$(cat "$tmp/display")

    # openbox with its stock configuration, whatever the user's own is.
    mkdir -p "$tmp/config"
    XDG_CONFIG_HOME="$tmp/config" DISPLAY=":$disp" openbox --sm-disable </dev/null >"$logs/openbox.log" 2>&1 &
    wm_pid=$!
    if ! poll 10 x wmctrl -m >/dev/null 2>&1; then
        desktop_error="openbox does not answer on :$disp after 10 s; see $logs/openbox.log"
        return 1
    fi

    # openbox answers wmctrl as soon as it owns the screen, before it has finished starting;
    # a window mapped in between is never managed and stays unmapped, invisible, for good.
    # (Its first start on a fresh system, on a loaded machine, leaves seconds for that.) So
    # a probe window must be managed first; its map is asked for again until it is.
    x xmessage -name wm-probe -title wm-probe "window manager probe" </dev/null >/dev/null 2>&1 &
    probe_pid=$!
    probe_managed() {
        local probe
        probe=$(x xdotool search --name '^wm-probe$' 2>/dev/null | head -n 1)
        [ -n "$probe" ] || return 1
        x xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -qiw "$(printf '0x%x' "$probe")" && return 0
        x xdotool windowmap "$probe" 2>/dev/null && echo "probe window $probe: map asked for again" >>"$logs/wm-probe.log"
        sleep 0.2
        return 1
    }
    if ! poll 10 probe_managed; then
        desktop_error="openbox did not manage a probe window after 10 s; see $logs/openbox.log"
    fi
    kill "$probe_pid" 2>/dev/null
    wait "$probe_pid" 2>/dev/null
    [ -z "$desktop_error" ]
}
