#!/usr/bin/env bash
# Drives the real tembrel binary in an X server of its own, with openbox managing the
# window, through the keyboard, the mouse and the window manager, and checks what a user
# sees and what a screen reader reads over AT-SPI (a session bus and an accessibility bus
# of its own; boxes.py reads them, reader.py asks and requests what a client may), and,
# where Orca is installed, what Orca says.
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
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -x "$bin" ]; then
    echo "$bin: not an executable" >&2
    exit 2
fi

# Nothing here talks to the caller's own display or session bus: each X client gets our
# display explicitly, and the bus is one of our own.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

# ok, not_ok, check, finish, and what the program and its window show.
# shellcheck source=window.sh
. "$here/window.sh"
skip() { echo "skip - $1 ($2)"; }

tmp=$(mktemp -d)
xvfb_pid=
wm_pid=
app_pid=
bus_pid=
launcher_pid=
orca_pid=
disp=

cleanup() {
    local status=$?
    for pid in $orca_pid $app_pid $launcher_pid $wm_pid $xvfb_pid $bus_pid; do
        kill "$pid" 2>/dev/null
    done
    for pid in $orca_pid $app_pid $launcher_pid $wm_pid $xvfb_pid; do
        wait "$pid" 2>/dev/null
    done
    rm -rf "$tmp"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP


# x and poll, and the X server with its window manager.
. "$here/desktop.sh"

# ---- X server and window manager

if ! start_desktop "$tmp" "$out"; then
    not_ok "openbox manages a display of its own" "$desktop_error"
    finish
fi

# ---- a session bus of our own with an accessibility bus, as a desktop with a screen
# reader has them: what boxes.py reads is what a screen reader reads.

mkdir -m 700 "$tmp/runtime"
export XDG_RUNTIME_DIR="$tmp/runtime" XDG_CACHE_HOME="$tmp/cache"
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$tmp/bus-address" 4>"$tmp/bus-pid" \
    </dev/null >"$out/dbus.log" 2>&1
bus_pid=$(cat "$tmp/bus-pid" 2>/dev/null)
DBUS_SESSION_BUS_ADDRESS=$(cat "$tmp/bus-address" 2>/dev/null)
export DBUS_SESSION_BUS_ADDRESS
DISPLAY=":$disp" /usr/libexec/at-spi-bus-launcher </dev/null >"$out/at-spi.log" 2>&1 &
launcher_pid=$!
a11y_bus_up() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'
}
if poll 10 a11y_bus_up; then
    # What a screen reader does when it starts: it turns accessibility on.
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
        string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null
else
    not_ok "the accessibility bus starts" "org.a11y.Bus not on the session bus after 10 s; see $out/at-spi.log"
fi

# The program's visible text boxes as a screen reader reads them:
# NAME<TAB>TEXT<TAB>STATES<TAB>INTERFACES<TAB>SELECTED.
boxes() { x /usr/bin/python3 "$here/boxes.py" "$app_pid" 2>>"$out/boxes.log"; }
# One question or request of an assistive technology: describe BUTTON, write BOX TEXT.
reader() { x /usr/bin/python3 "$here/reader.py" "$app_pid" "$@" 2>>"$out/boxes.log"; }

# ---- the program

win=
exit_status=

# Starts the program (its output goes to OUTPUT_DIR/tembrel-NAME.log), with the settings
# VAR=VALUE given if any, and waits until its window is shown, painted and active. Sets
# app_pid and win.
start_app() {
    local name=$1
    shift
    win=
    env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS \
        -u QT_FONT_DPI -u QT_ENABLE_HIGHDPI_SCALING -u QT_AUTO_SCREEN_SCALE_FACTOR \
        -u LC_ALL -u LANGUAGE -u LC_TIME -u LC_NUMERIC -u LC_CTYPE LANG=C.UTF-8 \
        DISPLAY=":$disp" "$@" "$bin" </dev/null >"$out/tembrel-$name.log" 2>&1 &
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
# Device pixels per pixel of the layout: 2 where the program runs at 192 DPI or scaled by 2.
scale=1
is_painted() {
    shot "$tmp/ready.png" || return 1
    # The dialog's background in the top-left corner, and "&Run ALL 3" drawn in more than one colour.
    [ "$(pixel "$tmp/ready.png" 2 2)" != "srgb(0,0,0)" ] &&
        [ "$(convert "$tmp/ready.png" -crop "$((81 * scale))x$((33 * scale))+$((160 * scale))+$((328 * scale))" +repage \
            -format '%k' info: 2>/dev/null)" -gt 1 ]
}




# ---- what the window shows

outer_width() {
    local c f
    c=$(client_width) && f=$(frame_width) && [ -n "$c" ] && [ -n "$f" ] && echo $((c + f))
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

    # The user can neither maximise nor resize the window: the window manager offers
    # neither, and asking for them changes nothing.
    actions=$(x xprop -id "$win" _NET_WM_ALLOWED_ACTIONS 2>/dev/null)
    x wmctrl -i -r "$win" -b add,maximized_vert,maximized_horz
    x xdotool windowsize "$win" 300 200
    sleep 0.5
    size="$(client_width) x $(client_height)"
    offered=$(echo "$actions" | grep -oE '_NET_WM_ACTION_(RESIZE|MAXIMIZE_HORZ|MAXIMIZE_VERT)' | tr '\n' ' ')
    check "$([ "$size" = "507 x 370" ] && [ -z "$offered" ] && [ -n "$actions" ]; echo $?)" \
        "the user can neither maximise nor resize the window" \
        "client area $size after maximising and resizing; the window manager offers: ${offered:-${actions:-no actions}}"
else
    not_ok "the window is titled \"$title\"" "$start_error"
    not_ok "the client area is 507 x 370" "$start_error"
    not_ok "the user can neither maximise nor resize the window" "$start_error"
fi
stop_app

# ---- result boxes over AT-SPI: named, read-only, copyable

what="every result box has a screen reader name of its test, run and role, and is read-only"
accessible_checks=("no result box is editable or offers EditableText, only Text; a write over AT-SPI changes nothing"
    "after a run, \"&End\" is described with the run's figure"
    "Ctrl+C on a button copies every result: a header line and one line per run"
    "Tab into a result box: the selection a screen reader reads is the box's whole text"
    "typing into a result box changes nothing; Ctrl+C copies its text")
if start_app accessible; then
    # One run after the other: a second Alt+L sent at once would run inside the first, and
    # the first would end last.
    x xdotool key alt+l
    first_done() { [ "$(boxes | grep -c $'seconds\t')" -eq 1 ]; }
    poll 10 first_done
    x xdotool key alt+l
    long_done() { [ "$(boxes | grep -c $'seconds\t')" -eq 2 ]; }
    if poll 10 long_done; then
        boxes >"$tmp/boxes.txt"
        names=$(cut -f1 "$tmp/boxes.txt" | sort | tr '\n' '|')
        expected="Long Integer, run 1, Elapsed|Long Integer, run 1, Start|Long Integer, run 1, Stop|Long Integer, run 2, Elapsed|Long Integer, run 2, Start|Long Integer, run 2, Stop|"
        writable=$(awk -F'\t' '$3 !~ /(^|,)read-only(,|$)/ || $3 !~ /(^|,)focusable(,|$)/' "$tmp/boxes.txt")
        check "$([ "$names" = "$expected" ] && [ -z "$writable" ]; echo $?)" "$what" \
            "names: $names; boxes not read-only or not focusable: ${writable:-none}"

        # No client can write a result: no box is editable or offers EditableText, and a
        # write asked for over AT-SPI all the same leaves the figure as it was.
        what="no result box is editable or offers EditableText, only Text; a write over AT-SPI changes nothing"
        offers=$(awk -F'\t' '$3 ~ /(^|,)editable(,|$)/ || $4 ~ /(^|,)EditableText(,|$)/ || $4 !~ /(^|,)Text(,|$)/ { print $1 ": " $3 "; " $4 }' "$tmp/boxes.txt")
        figure=$(awk -F'\t' '$1 == "Long Integer, run 2, Elapsed" { print $2 }' "$tmp/boxes.txt")
        answer=$(reader write "Long Integer, run 2, Elapsed" "HACKED")
        after=$(boxes | awk -F'\t' '$1 == "Long Integer, run 2, Elapsed" { print $2 }')
        check "$([ -z "$offers" ] && [ -n "$figure" ] && [ "$after" = "$figure" ]; echo $?)" "$what" \
            "offered: ${offers:-as expected}; \"$figure\" before the write, \"$after\" after it (the call answered ${answer:-nothing})"

        # The run's figure is heard with "&End", where the focus went.
        what="after a run, \"&End\" is described with the run's figure: \"Long Integer, run 2: $figure\""
        described=$(reader describe End)
        check "$([ "$described" = "Long Integer, run 2: $figure" ]; echo $?)" "$what" "described as \"$described\""

        # Ctrl+C on "&End" copies every result shown, as tab-separated lines.
        what="Ctrl+C on a button copies every result: a header line and one line per run"
        x xdotool key ctrl+c
        sleep 0.3
        copied=$(x timeout 5 xclip -o -selection clipboard 2>/dev/null)
        table=$'Test\tRun\tStart\tStop\tElapsed'
        for run in 1 2; do
            table+=$'\n'"Long Integer"$'\t'"$run"
            for role in Start Stop Elapsed; do
                table+=$'\t'$(awk -F'\t' -v n="Long Integer, run $run, $role" '$1 == n { print $2 }' "$tmp/boxes.txt")
            done
        done
        check "$([ "$copied" = "$table" ]; echo $?)" "$what" "copied \"$copied\"; expected \"$table\""

        # Tab from "&End" enters the first box and selects its text, which a screen reader
        # reads whole: the selection, and the text it speaks with it.
        what="Tab into a result box: the selection a screen reader reads is the box's whole text"
        x xdotool key Tab
        sleep 0.3
        focused=$(boxes | awk -F'\t' '$3 ~ /(^|,)focused(,|$)/ { print $1 "|" $2 "|" $5 "|" $6 }')
        IFS='|' read -r fname ftext fselected fspoken <<<"$focused"
        check "$([ -n "$ftext" ] && [ "$fselected" = "$ftext" ] && [ "$fspoken" = "$ftext" ]; echo $?)" "$what" \
            "focused box \"$fname\" shows \"$ftext\"; its selection reads \"$fselected\", its text is spoken \"$fspoken\""

        # Typing into the second run's Elapsed box changes nothing; Ctrl+C copies its text.
        what="typing into a result box changes nothing; Ctrl+C copies its text"
        before=$(awk -F'\t' '$1 == "Long Integer, run 2, Elapsed" { print $2 }' "$tmp/boxes.txt")
        x xdotool mousemove --window "$win" $((96 + 104 + 40)) $((288 + 9)) click 1
        x xdotool type --delay 5 " HACKED"
        x xdotool key BackSpace ctrl+v ctrl+a ctrl+c
        sleep 0.3
        after=$(boxes | awk -F'\t' '$1 == "Long Integer, run 2, Elapsed" { print $2 }')
        copied=$(x timeout 5 xclip -o -selection clipboard 2>/dev/null)
        check "$([ -n "$before" ] && [ "$after" = "$before" ] && [ "$copied" = "$before" ]; echo $?)" "$what" \
            "before \"$before\", after typing \"$after\", copied \"$copied\""
    else
        not_ok "$what" "the two Long Integer runs were not read over AT-SPI within 10 s; see $out/boxes.log"
        for what in "${accessible_checks[@]}"; do not_ok "$what" "no runs read"; done
    fi
else
    not_ok "$what" "$start_error"
    for what in "${accessible_checks[@]}"; do not_ok "$what" "$start_error"; done
fi
stop_app

# ---- what Orca, the screen reader, says

# Orca runs with speech off: its debug log still records every utterance ("SPEECH OUTPUT:
# '...'"). It writes that log through a buffer, complete once Orca has ended, so each step
# gives it a moment to speak rather than watching the log.
orca_checks=("Orca says the run's figure with \"&End\" when a run ends"
    "Orca reads the box that Tab enters, and its selection, whole")
a11y_address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null | tr -d ' ')
# Orca listens to focus changes, and to windows last of all.
orca_listens() {
    dbus-send --bus="$a11y_address" --print-reply --dest=org.a11y.atspi.Registry /org/a11y/atspi/registry \
        org.a11y.atspi.Registry.GetRegisteredEvents 2>/dev/null | grep -q '"Window:Destroy'
}
if ! command -v orca >/dev/null; then
    for what in "${orca_checks[@]}"; do skip "$what" "orca is not installed"; done
elif pgrep -u "$(id -u)" -x orca >/dev/null; then
    # One Orca a user: a second would end at once, and --replace would end the user's own.
    for what in "${orca_checks[@]}"; do skip "$what" "another Orca runs for this user"; done
elif start_app orca; then
    mkdir -p "$tmp/orca-settings"
    DISPLAY=":$disp" orca --disable speech --user-prefs "$tmp/orca-settings" --debug-file "$out/orca-debug.log" \
        </dev/null >"$out/orca.log" 2>&1 &
    orca_pid=$!
    if poll 20 orca_listens; then
        sleep 1 # Orca presents the window first
        x xdotool key alt+l
        one_run() { [ "$(boxes | grep -c $'seconds\t')" -eq 1 ]; }
        poll 10 one_run
        boxes >"$tmp/orca-boxes.txt"
        sleep 2
        x xdotool key Tab
        sleep 2
    fi
    kill "$orca_pid" 2>/dev/null
    orca_ended() { ! kill -0 "$orca_pid" 2>/dev/null; }
    poll 10 orca_ended
    kill -9 "$orca_pid" 2>/dev/null
    wait "$orca_pid" 2>/dev/null
    orca_pid=
    spoken=$(sed -n "s/^.* - SPEECH OUTPUT: '\\(.*\\)'{.*$/\\1/p" "$out/orca-debug.log" 2>/dev/null)
    figure=$(awk -F'\t' '$1 == "Long Integer, run 1, Elapsed" { print $2 }' "$tmp/orca-boxes.txt" 2>/dev/null)
    start=$(awk -F'\t' '$1 == "Long Integer, run 1, Start" { print $2 }' "$tmp/orca-boxes.txt" 2>/dev/null)
    heard=$(echo "$spoken" | tr '\n' '|')
    expected="End push button.|Long Integer, run 1: $figure.|"
    check "$([ -n "$figure" ] && [[ "$heard" == *"$expected"* ]]; echo $?)" "${orca_checks[0]}: \"$(echo "${expected%|}" | tr "|" " ")\"" \
        "Orca said: ${heard:-nothing; see $out/orca.log}"
    expected="Long Integer, run 1, Start read only text.|$start selected.|"
    check "$([ -n "$start" ] && [[ "$heard" == *"$expected"* ]]; echo $?)" "${orca_checks[1]}: \"$(echo "${expected%|}" | tr "|" " ")\"" \
        "Orca said: ${heard:-nothing; see $out/orca.log}"
else
    for what in "${orca_checks[@]}"; do not_ok "$what" "$start_error"; done
fi
stop_app

# ---- Enter runs all three tests; Enter and keypad Enter again, with the focus on "&End",
# run them again; Esc ends the program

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

    column=1
    for key in Return KP_Enter; do
        what="$key after the runs, with the focus on \"&End\", presses \"&Run ALL 3\": column $((column + 1)) shown"
        if alive; then
            x xdotool key "$key"
            if poll 10 column_shown "$column" "$bg" && alive; then
                ok "$what"
            elif alive; then
                not_ok "$what" "$(boxes_shown "$tmp/column.png" "$column" "$bg") of 9 boxes drawn after 10 s"
            else
                wait_exit 0
                not_ok "$what" "the program ended with status $exit_status"
            fi
        else
            not_ok "$what" "the program had already ended"
        fi
        column=$((column + 1))
    done

    if alive; then
        x xdotool key Escape
        wait_exit 10
        check "$([ "$exit_status" = 0 ]; echo $?)" "Esc after the runs presses \"&End\": the program exits with status 0" \
            "exit status: $exit_status"
    else
        not_ok "Esc after the runs presses \"&End\": the program exits with status 0" "the program had already ended"
    fi
else
    not_ok "before any run, no result boxes are shown" "$start_error"
    not_ok "Enter runs all three tests: start, stop and elapsed boxes shown in each band, window stays" "$start_error"
    for key in Return KP_Enter; do
        not_ok "$key after the runs, with the focus on \"&End\", presses \"&Run ALL 3\"" "$start_error"
    done
    not_ok "Esc after the runs presses \"&End\": the program exits with status 0" "$start_error"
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

# ---- a run slow enough to watch shows its progress as it goes

# The program runs for about 2 ms at a time and is stopped in between, as on a machine
# many times slower; each time it stands still, the Variants run's Elapsed box is looked
# at. Its progress texts must appear in it before the run's figure does.
what="a run slow enough to watch shows its progress in its Elapsed box as it goes"
if start_app progress; then
    bg=$(pixel "$tmp/ready.png" 2 2)
    looks=()
    finished=
    kill -STOP "$app_pid"
    x xdotool key alt+v
    for ((i = 0; i < 600; i++)); do
        kill -CONT "$app_pid"
        sleep 0.002
        kill -STOP "$app_pid"
        shot "$tmp/progress.png" || continue
        looks+=("$(convert "$tmp/progress.png" -crop 87x19+96+64 +repage -format '%#' info: 2>/dev/null)")
        # The Stop box is drawn once the workload is over.
        f=$(background_fraction "$tmp/progress.png" 98 42 82 15 "$bg")
        if awk -v f="${f:-1}" 'BEGIN { exit !(f < 0.1) }'; then
            finished=1
            break
        fi
    done
    kill -CONT "$app_pid"
    # What the Elapsed box showed before the figure: hidden, "Elapsed:", then progress.
    before=$(printf '%s\n' "${looks[@]:0:${#looks[@]}-1}" | grep -v -x -F "${looks[-1]:-none}" | sort -u | wc -l)
    if [ -z "$finished" ]; then
        not_ok "$what" "the run did not end within ${#looks[@]} looks"
    else
        check "$([ "$before" -ge 4 ]; echo $?)" "$what" \
            "the Elapsed box looked $before ways before the figure, in ${#looks[@]} looks; at least 4 expected"
    fi
else
    not_ok "$what" "$start_error"
fi
stop_app

# ---- Esc, Alt+E and the close box end the program at once from any state

# Each way: what the user does first, then how they end the program. An access key clicks
# at once, so the Esc that follows it reaches a running test; a button held down by the
# mouse or the space bar swallows neither Esc nor Alt+E.
while IFS='|' read -r first ending what; do
    if start_app "end-$first-$ending"; then
        case $first in
        alt+r) x xdotool key alt+r ;;
        alt+l) x xdotool key Tab alt+l ;;
        mouse) x xdotool mousemove --window "$win" 48 272 mousedown 1 ;;
        space) x xdotool keydown space ;;
        esac
        case $ending in
        close) x wmctrl -i -c "$win" ;;
        *) x xdotool key "$ending" ;;
        esac
        wait_exit 5
        check "$([ "$exit_status" = 0 ]; echo $?)" "$what ends the program with status 0" "exit status: $exit_status"
        x xdotool mouseup 1 keyup space 2>/dev/null
    else
        not_ok "$what ends the program with status 0" "$start_error"
    fi
    stop_app
done <<'WAYS'
alt+r|Escape|Esc right after Alt+R
alt+l|Escape|Tab to "&Long Integer", Alt+L, then Esc at once
mouse|Escape|Esc while "&Long Integer" is held down by the mouse
mouse|alt+e|Alt+E while "&Long Integer" is held down by the mouse
mouse|close|the close box while "&Long Integer" is held down by the mouse
space|Escape|Esc while "&Run ALL 3" is held down by the space bar
WAYS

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

# ---- every figure shows whole in its box, in each locale and at twice the pixels

# The box of column COLUMN in row ROW (0 to 8, as in box_tops), in device pixels: X Y W H.
box_rect() {
    local top
    top=$(echo "$box_tops" | cut -d' ' -f$(($2 + 1)))
    echo $(((96 + 104 * $1) * scale)) $((top * scale)) $((87 * scale)) $((19 * scale))
}

# Pixels of the box that differ between its cursor at the start and at the end of its
# text: 0 where the text shows whole; a scrolled text moves them all.
box_scrolls() { # COLUMN ROW
    local rect
    read -r -a rect <<<"$(box_rect "$1" "$2")"
    x xdotool mousemove --window "$win" $((rect[0] + rect[2] / 2)) $((rect[1] + rect[3] / 2)) click 1
    x xdotool key Home
    sleep 0.1
    shot "$tmp/home.png"
    x xdotool key End
    sleep 0.1
    shot "$tmp/end.png"
    local crop="${rect[2]}x${rect[3]}+${rect[0]}+${rect[1]}"
    convert "$tmp/home.png" -crop "$crop" +repage "$tmp/home-box.png"
    convert "$tmp/end.png" -crop "$crop" +repage "$tmp/end-box.png"
    compare -metric AE "$tmp/home-box.png" "$tmp/end-box.png" null: 2>&1 | cut -d' ' -f1
}

# Run ALL 3 with the program stopped for 1.3 s in the middle, so that a figure of a second
# or more comes out, as it does on a slow machine. Tries up to three columns; prints the
# column and the test that got the long figure.
long_figure() {
    local column test
    for column in 0 1 2; do
        kill -STOP "$app_pid"
        x xdotool key alt+r
        kill -CONT "$app_pid"
        sleep 0.03
        kill -STOP "$app_pid"
        sleep 1.3
        kill -CONT "$app_pid"
        runs_done() { [ "$(boxes | grep -c $' seconds\t')" -ge $((3 * (column + 1))) ]; }
        poll 10 runs_done || return 1
        test=$(boxes | sed -nE $'s/^(.*), run '$((column + 1))$', Elapsed\t[0-9]+[^0-9 ]+[0-9]{3} seconds\t.*/\\1/p' | head -n 1)
        if [ -n "$test" ]; then
            echo "$column $test"
            return 0
        fi
    done
    return 1
}

while IFS='|' read -r setting what; do
    [ "$setting" = 192dpi ] && echo "Xft.dpi: 192" | x xrdb -merge
    scale=1
    case $setting in 192dpi | QT_SCALE_FACTOR=2) scale=2 ;; esac
    settings=()
    [ "$setting" != 192dpi ] && settings=("$setting")
    what="the times of day and a figure of over a second show whole in their boxes: $what"
    if start_app "figures-${setting//[^A-Za-z0-9_]/-}" "${settings[@]}"; then
        if read -r column test < <(long_figure); then
            case $test in Variants) rows="0 1 2" ;; "Short Integer") rows="3 4 5" ;; *) rows="6 7 8" ;; esac
            cut=()
            for row in $rows; do
                moved=$(box_scrolls "$column" "$row")
                [ "$moved" = 0 ] || cut+=("row $row moved $moved pixels")
            done
            texts=$(boxes | grep "^$test, run $((column + 1)), " | cut -f2 | tr '\n' '|')
            check "${#cut[@]}" "$what (${texts%|})" "${cut[*]}; texts: $texts"
            [ "${#cut[@]}" -gt 0 ] && cp "$tmp/end.png" "$out/tembrel-figures-cut-${setting//[^A-Za-z0-9_]/-}.png"
        else
            not_ok "$what" "no figure of a second or more after three tries; boxes: $(boxes | cut -f1,2 | tr '\t\n' '= ')"
        fi
    else
        not_ok "$what" "$start_error"
    fi
    stop_app
    [ "$setting" = 192dpi ] && x xrdb -remove
    scale=1
done <<'SETTINGS'
LANG=C|C
LANG=en_US.UTF-8|en_US, with AM and PM
LANG=de_DE.UTF-8|de_DE, with a decimal comma
LANG=fr_FR.UTF-8|fr_FR
LANG=ja_JP.UTF-8|ja_JP
LANG=ar_EG.UTF-8|ar_EG, right to left
192dpi|at 192 DPI
QT_SCALE_FACTOR=2|with QT_SCALE_FACTOR=2
SETTINGS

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
