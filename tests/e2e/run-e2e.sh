#!/usr/bin/env bash
# Drives the real tembrel binary in an X server of its own, with openbox managing the
# window, through the keyboard and the window manager, and checks what a user sees.
#
#   run-e2e.sh TEMBREL_BINARY OUTPUT_DIR
#
# Prints "ok - ..." or "not ok - ... (details)" per check, then "N passed, M failed";
# exits non-zero when a check failed. OUTPUT_DIR gets screenshots and the program's output.
# shellcheck disable=SC2317 # functions run through poll and the traps
set -u -o pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 TEMBREL_BINARY OUTPUT_DIR" >&2
    exit 2
fi
bin=$1
out=$2
title="Integer versus Variant Tembrel"
mkdir -p "$out" || exit 2
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
if [ ! -x "$bin" ]; then
    echo "$bin: not an executable" >&2
    exit 2
fi

# Nothing here talks to the caller's own display: each X client gets ours explicitly.
unset DISPLAY WAYLAND_DISPLAY

passed=0
failed=0
ok() { echo "ok - $1"; passed=$((passed + 1)); }
not_ok() { echo "not ok - $1 ($2)"; failed=$((failed + 1)); }
check() { # check CONDITION-STATUS WHAT DETAILS
    if [ "$1" -eq 0 ]; then ok "$2"; else not_ok "$2" "$3"; fi
}

tmp=$(mktemp -d)
xvfb_pid=
wm_pid=
app_pid=
disp=

cleanup() {
    local status=$?
    for pid in $app_pid $wm_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null
    done
    for pid in $app_pid $wm_pid $xvfb_pid; do
        wait "$pid" 2>/dev/null
    done
    rm -rf "$tmp"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}

# Runs a command on our display.
x() { DISPLAY=":$disp" "$@"; }

# Tries COMMAND every 0.1 s until it succeeds, for up to SECONDS of wall time.
poll() {
    local deadline=$((${EPOCHREALTIME/./} + $1 * 1000000))
    shift
    until "$@"; do
        ((${EPOCHREALTIME/./} < deadline)) || return 1
        sleep 0.1
    done
}

# ---- X server and window manager

Xvfb -displayfd 3 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$tmp/display" \
    </dev/null >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
display_known() { grep -q '^[0-9][0-9]*$' "$tmp/display" 2>/dev/null; }
if ! poll 10 display_known; then
    not_ok "Xvfb starts" "no display number after 10 s; see $out/xvfb.log"
    finish
fi
disp=$(cat "$tmp/display")

# openbox with its stock configuration, whatever the user's own is.
mkdir -p "$tmp/config"
XDG_CONFIG_HOME="$tmp/config" DISPLAY=":$disp" openbox --sm-disable </dev/null >"$out/openbox.log" 2>&1 &
wm_pid=$!
if ! poll 10 x wmctrl -m >/dev/null 2>&1; then
    not_ok "openbox manages the display :$disp" "wmctrl -m fails after 10 s; see $out/openbox.log"
    finish
fi

# ---- the program

win=
exit_status=

# Starts the program (its output goes to OUTPUT_DIR/tembrel-NAME.log) and waits until its
# window is shown, painted and active. Sets app_pid and win.
start_app() {
    local name=$1
    win=
    env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS \
        -u QT_FONT_DPI -u QT_ENABLE_HIGHDPI_SCALING -u QT_AUTO_SCREEN_SCALE_FACTOR \
        DISPLAY=":$disp" "$bin" </dev/null >"$out/tembrel-$name.log" 2>&1 &
    app_pid=$!
    poll 10 find_window
    if ! alive; then
        wait_exit 0
        start_error="the program ended with status $exit_status before showing a window"
        return 1
    fi
    [ -n "$win" ] || { start_error="no visible window of the process after 10 s"; return 1; }
    poll 10 is_active || { start_error="window $win never became active"; return 1; }
    poll 10 is_painted || { start_error="window $win never painted"; return 1; }
}
find_window() {
    alive || return 0 # ended: nothing to wait for
    win=$(x xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1)
    [ -n "$win" ]
}
is_active() { [ "$(x xdotool getactivewindow 2>/dev/null)" = "$win" ]; }
is_painted() {
    shot "$tmp/ready.png" || return 1
    # The dialog's background in the top-left corner, and "&Run ALL 3" drawn in more than one colour.
    [ "$(pixel "$tmp/ready.png" 2 2)" != "srgb(0,0,0)" ] &&
        [ "$(convert "$tmp/ready.png" -crop 81x33+160+328 +repage -format '%k' info: 2>/dev/null)" -gt 1 ]
}

alive() { kill -0 "$app_pid" 2>/dev/null; }

# Waits up to SECONDS for the program to end; sets exit_status to its status, or "still running".
wait_exit() {
    if poll "$1" eval '! alive'; then
        wait "$app_pid"
        exit_status=$?
        app_pid=
    else
        exit_status="still running after $1 s"
    fi
}

stop_app() {
    if [ -n "$app_pid" ]; then
        kill "$app_pid" 2>/dev/null
        wait "$app_pid" 2>/dev/null
        app_pid=
    fi
}

# ---- what the window shows

shot() { x import -window "$win" "$1" 2>/dev/null; }
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info: 2>/dev/null; }
client_width() { x xwininfo -id "$win" 2>/dev/null | awk '/^  Width:/ { print $2 }'; }
client_height() { x xwininfo -id "$win" 2>/dev/null | awk '/^  Height:/ { print $2 }'; }
# Left + right of the frame openbox put around the window.
frame_width() {
    x xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null |
        sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *[0-9]*, *[0-9]*$/\1 \2/p' | awk '{ print $1 + $2 }'
}
outer_width() {
    local c f
    c=$(client_width) && f=$(frame_width) && [ -n "$c" ] && [ -n "$f" ] && echo $((c + f))
}

# The fraction of the pixels in a rectangle that are colour BG.
background_fraction() { # FILE X Y W H BG
    convert "$1" -crop "$4x$5+$2+$3" +repage -fill black +opaque "$6" -fill white -opaque "$6" \
        -format '%[fx:mean]' info: 2>/dev/null
}

# The result boxes of one column, relative to the client area: Left, then the Tops of the
# Variants, Short Integer and Long Integer bands' Start, Stop and Elapsed boxes.
box_left() { echo $((96 + 104 * $1)); }
box_tops="16 40 64 128 152 176 240 264 288"

# How many of column COLUMN's nine boxes are drawn (white, with text) in FILE.
boxes_shown() { # FILE COLUMN BG
    local left top n=0 f
    left=$(box_left "$2")
    for top in $box_tops; do
        f=$(background_fraction "$1" $((left + 2)) $((top + 2)) 82 15 "$3")
        awk -v f="${f:-1}" 'BEGIN { exit !(f < 0.1) }' && n=$((n + 1))
    done
    echo "$n"
}

# How many of column COLUMN's box rectangles are all background in FILE.
boxes_absent() { # FILE COLUMN BG
    local left top n=0 f
    left=$(box_left "$2")
    for top in $box_tops; do
        f=$(background_fraction "$1" "$left" "$top" 87 19 "$3")
        [ "$f" = 1 ] && n=$((n + 1))
    done
    echo "$n"
}

# Succeeds once all nine boxes of COLUMN are drawn; leaves the screenshot in $tmp/column.png.
column_shown() { # COLUMN BG
    shot "$tmp/column.png" && [ "$(boxes_shown "$tmp/column.png" "$1" "$2")" -eq 9 ]
}

# ---- title and client area

if start_app title; then
    name=$(x xprop -id "$win" _NET_WM_NAME 2>/dev/null | sed -n 's/^[^=]*= "\(.*\)"$/\1/p')
    size="$(client_width) x $(client_height)"
    check "$([ "$name" = "$title" ]; echo $?)" "the window is titled \"$title\"" "title is \"$name\""
    check "$([ "$size" = "507 x 370" ]; echo $?)" "the client area is 507 x 370" "client area is $size"
else
    not_ok "the window is titled \"$title\"" "$start_error"
    not_ok "the client area is 507 x 370" "$start_error"
fi
stop_app

# ---- Enter runs all three tests; Enter again presses "&End"

if start_app run-all; then
    shot "$tmp/before.png"
    bg=$(pixel "$tmp/before.png" 2 2)
    absent=$(boxes_absent "$tmp/before.png" 0 "$bg")
    check "$([ "$absent" -eq 9 ]; echo $?)" "before any run, no result boxes are shown" \
        "only $absent of the 9 box rectangles are background $bg"

    x xdotool key Return
    if poll 10 column_shown 0 "$bg"; then
        cp "$tmp/column.png" "$out/tembrel-after-run-all.png"
        if alive && x xwininfo -id "$win" 2>/dev/null | grep -q 'IsViewable'; then
            ok "Enter runs all three tests: start, stop and elapsed boxes shown in each band, window stays"
        else
            not_ok "Enter runs all three tests: start, stop and elapsed boxes shown in each band, window stays" \
                "the boxes were drawn, then the window or the process went away"
        fi
    else
        x import -window root "$out/tembrel-after-run-all-screen.png" 2>/dev/null
        if alive; then
            detail="$(boxes_shown "$tmp/column.png" 0 "$bg") of 9 boxes drawn after 10 s"
        else
            wait_exit 0
            detail="the process ended with status $exit_status"
        fi
        not_ok "Enter runs all three tests: start, stop and elapsed boxes shown in each band, window stays" \
            "$detail; screen in $out/tembrel-after-run-all-screen.png"
    fi

    if alive; then
        x xdotool key Return
        wait_exit 10
        check "$([ "$exit_status" = 0 ]; echo $?)" "Enter after the runs presses \"&End\": the program exits with status 0" \
            "exit status: $exit_status"
    else
        not_ok "Enter after the runs presses \"&End\": the program exits with status 0" "the program had already ended"
    fi
else
    not_ok "before any run, no result boxes are shown" "$start_error"
    not_ok "Enter runs all three tests: start, stop and elapsed boxes shown in each band, window stays" "$start_error"
    not_ok "Enter after the runs presses \"&End\": the program exits with status 0" "$start_error"
fi
stop_app

# ---- Esc while a run is under way

# The program is stopped while the click on "&Variants" and the Escape are sent, so both
# wait in its queue: the click starts the run as the button is released, and only the
# run's own pump can deliver the Escape.
if start_app escape-variants; then
    kill -STOP "$app_pid"
    x xdotool mousemove --window "$win" 48 48 click 1 key Escape
    kill -CONT "$app_pid"
    wait_exit 5
    check "$([ "$exit_status" = 0 ]; echo $?)" "Esc in the middle of a Variants run ends the program with status 0" \
        "exit status: $exit_status"
else
    not_ok "Esc in the middle of a Variants run ends the program with status 0" "$start_error"
fi
stop_app

# Enter clicks "&Run ALL 3" at once; sent while the program is stopped, the Escape can
# only be delivered by the Long Integer run's pump.
if start_app escape-run-all; then
    kill -STOP "$app_pid"
    x xdotool key Return Escape
    kill -CONT "$app_pid"
    wait_exit 5
    check "$([ "$exit_status" = 0 ]; echo $?)" "Esc while Run ALL 3 runs ends the program with status 0" \
        "exit status: $exit_status"
else
    not_ok "Esc while Run ALL 3 runs ends the program with status 0" "$start_error"
fi
stop_app

# ---- the window manager's close

if start_app wm-close; then
    x wmctrl -c "$title"
    wait_exit 5
    check "$([ "$exit_status" = 0 ]; echo $?)" "closing the window from the window manager ends the program with status 0" \
        "exit status: $exit_status"
else
    not_ok "closing the window from the window manager ends the program with status 0" "$start_error"
fi
stop_app

# ---- six runs of every test widen the window; a seventh does nothing

# Succeeds once the outer width reads the same twice, 0.1 s apart; sets width.
width_settled() {
    local a
    a=$(outer_width) || return 1
    sleep 0.1
    width=$(outer_width) && [ "$a" = "$width" ]
}

frame_known() { [ -n "$(frame_width)" ]; }

what="Alt+R six times widens the window by 104 px at the expected runs"
if start_app widen; then
    poll 10 frame_known
    frame=$(frame_width)
    width0=$(outer_width)
    bg=$(pixel "$tmp/ready.png" 2 2)
    widths=()
    problem=
    for run in 1 2 3 4 5 6; do
        x xdotool key alt+r
        if ! poll 10 column_shown $((run - 1)) "$bg"; then
            if alive; then
                problem="run $run: $(boxes_shown "$tmp/column.png" $((run - 1)) "$bg") of 9 boxes of column $((run - 1)) drawn after 10 s"
            else
                wait_exit 0
                problem="the process ended with status $exit_status during run $run"
            fi
            cp "$tmp/column.png" "$out/tembrel-widen-run-$run.png" 2>/dev/null
        fi
        width=
        poll 5 width_settled
        widths+=("${width:-?}")
        [ -n "$problem" ] && break
    done
    case $frame in
    [0-4]) steps="0 0 0 104 208 312" ;;
    [5-9] | [1-9][0-9] | 10[0-8]) steps="0 0 0 0 104 208" ;;
    *) steps= ;;
    esac
    expected=()
    for s in $steps; do expected+=($((width0 + s))); done
    detail="frame $frame px, outer width $width0 px at start; after each run: ${widths[*]}; expected: ${expected[*]:-none for this frame}"
    if [ -n "$problem" ]; then
        not_ok "$what" "$problem; $detail"
    elif [ -z "$steps" ]; then
        not_ok "$what" "frame outside 0 to 108 px; $detail"
    else
        check "$([ "${widths[*]}" = "${expected[*]}" ]; echo $?)" "$what: $detail" "$detail"
    fi
    cp "$tmp/column.png" "$out/tembrel-after-six-runs.png" 2>/dev/null

    what="a seventh Alt+R changes nothing"
    if [ -z "$problem" ] && alive; then
        shot "$tmp/six.png"
        x xdotool key alt+r
        # Nothing is to happen; watch for a while that nothing does.
        changed=
        for ((i = 0; i < 15; i++)); do
            sleep 0.1
            alive || break
            w=$(outer_width)
            [ "$w" != "${widths[5]}" ] && changed="outer width became $w px"
        done
        if ! alive; then
            wait_exit 0
            not_ok "$what" "the process ended with status $exit_status"
        else
            shot "$tmp/seven.png"
            cw=$(client_width)
            # The bands with their six columns, and where a seventh would go.
            for f in six seven; do
                convert "$tmp/$f.png" -crop "$((cw - 90))x304+90+10" +repage "$tmp/$f-bands.png"
            done
            diff=$(compare -metric AE "$tmp/six-bands.png" "$tmp/seven-bands.png" null: 2>&1)
            seventh=$(boxes_absent "$tmp/seven.png" 6 "$bg")
            if [ -n "$changed" ]; then
                not_ok "$what" "$changed"
            elif [ "$diff" != 0 ]; then
                cp "$tmp/seven.png" "$out/tembrel-after-seventh-run.png"
                not_ok "$what" "$diff pixels of the result bands changed; see $out/tembrel-after-seventh-run.png"
            elif [ $((96 + 104 * 6 + 87)) -le "$cw" ] && [ "$seventh" -ne 9 ]; then
                not_ok "$what" "boxes drawn where a seventh column would go"
            else
                ok "$what: outer width stays ${widths[5]} px, result bands unchanged, process running"
            fi
        fi
    else
        not_ok "$what" "the six runs did not complete"
    fi
else
    not_ok "$what" "$start_error"
    not_ok "a seventh Alt+R changes nothing" "$start_error"
fi
stop_app

# ---- no display

env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$bin" </dev/null \
    >"$tmp/nodisplay.out" 2>"$tmp/nodisplay.err"
status=$?
lines=$(wc -l <"$tmp/nodisplay.err")
stdout_bytes=$(wc -c <"$tmp/nodisplay.out")
stderr_text=$(cat "$tmp/nodisplay.err")
# One line: one newline, at the end, after some text.
one_line=1
[ "$lines" -eq 1 ] && [ -n "$stderr_text" ] && [ "$(tail -c 1 "$tmp/nodisplay.err" | od -An -c | tr -d ' ')" = '\n' ] && one_line=0
check "$([ "$status" -eq 1 ] && [ "$one_line" -eq 0 ] && [ "$stdout_bytes" -eq 0 ]; echo $?)" \
    "without a display it exits with status 1, one line on stderr, nothing on stdout" \
    "status $status, $lines stderr lines, $stdout_bytes stdout bytes; stderr: ${stderr_text:0:300}"

finish
