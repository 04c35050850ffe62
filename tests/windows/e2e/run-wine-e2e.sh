#!/usr/bin/env bash
# Drives the Windows build of tembrel, as its zip ships it, under Wine: unpacked into an
# empty folder and run in a Wine prefix made for this run alone, so that a DLL the zip
# lacks is missing here too. The window is shown on an X server of its own with openbox
# managing it, driven through the keyboard, the mouse and the window manager, and read
# from outside: its X properties and screenshots (there is no screen reader bus under Wine).
#
#   run-wine-e2e.sh ZIP OUTPUT_DIR
#
# Prints "ok - ..." or "not ok - ... (details)" per check, then "N passed, M failed";
# exits non-zero when a check failed. OUTPUT_DIR gets screenshots and the program's output.
# Every place below is a pixel of the client area at 96 DPI (15 twips to the pixel).
# shellcheck disable=SC2317 # functions run through poll and the traps
# shellcheck source-path=SCRIPTDIR
set -u -o pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 ZIP OUTPUT_DIR" >&2
    exit 2
fi
zip=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
out=$2
title="Integer versus Variant Tembrel"
top=$(basename "$zip" .zip) # the zip's one top folder: tembrel-1.0-win64
mkdir -p "$out" || exit 2
out=$(cd "$out" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
ico=$here/../../../app/icon/tembrel.ico
if [ ! -f "$zip" ]; then
    echo "$zip: no such file" >&2
    exit 2
fi

wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

unset DISPLAY WAYLAND_DISPLAY
# A prefix of this run's own. Wine stays quiet but for a DLL it cannot load, and offers
# to install neither .NET nor its HTML engine.
tmp=$(mktemp -d)
export WINEPREFIX="$tmp/prefix" WINEDEBUG=-all,err+module WINEDLLOVERRIDES="mscoree,mshtml="

# ok, not_ok, check, finish, and what the program and its window show.
# shellcheck source=../../e2e/window.sh
. "$here/../../e2e/window.sh"

desktop_pid=
app_pid=
disp=

cleanup() {
    local status=$?
    # A program stopped in the middle of a run would never see its end.
    [ -n "$app_pid" ] && kill -CONT "$app_pid" 2>/dev/null && kill "$app_pid" 2>/dev/null
    [ -d "$WINEPREFIX" ] && "$wineserver" -k 2>/dev/null
    for pid in $app_pid $desktop_pid; do
        kill "$pid" 2>/dev/null
    done
    for pid in $app_pid $desktop_pid; do
        wait "$pid" 2>/dev/null
    done
    rm -rf "$tmp"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP


# x and poll, and the X server with its window manager.
# shellcheck source=../../e2e/desktop.sh
. "$here/../../e2e/desktop.sh"
# shellcheck source=wine-prefix.sh
. "$here/wine-prefix.sh"

# ---- the zip, unpacked into an empty folder

mkdir "$tmp/unpacked"
(cd "$tmp/unpacked" && cmake -E tar xf "$zip") >"$out/unzip.log" 2>&1
exe=$tmp/unpacked/$top/tembrel.exe
if [ ! -f "$exe" ]; then
    not_ok "the zip holds $top/tembrel.exe" "$(cd "$tmp/unpacked" && find . -maxdepth 2 | sort | head -n 20 | tr '\n' ' ')"
    finish
fi

# ---- X server, window manager and Wine prefix

if ! start_desktop "$tmp" "$out"; then
    not_ok "openbox manages a display of its own" "$desktop_error"
    finish
fi

started=$SECONDS
if ! make_wine_prefix >"$out/wineboot.log" 2>&1; then
    not_ok "a fresh Wine prefix is made" "see $out/wineboot.log"
    finish
fi
echo "# Wine prefix made in $((SECONDS - started)) s"

# ---- the program

win=
exit_status=
start_error=

# Starts the program (its output goes to OUTPUT_DIR/tembrel-NAME.log) and waits until its
# window is shown, painted and active. Sets app_pid and win. The first start in a new
# prefix starts Wine's own services too.
start_app() {
    local name=$1
    win=
    # Wine hands the environment on to the program, and Qt for Windows reads Qt's settings.
    env -u LC_ALL -u LANGUAGE -u LC_TIME -u LC_NUMERIC -u LC_CTYPE -u QT_QPA_PLATFORM -u QT_SCALE_FACTOR \
        -u QT_SCREEN_SCALE_FACTORS -u QT_FONT_DPI -u QT_ENABLE_HIGHDPI_SCALING -u QT_STYLE_OVERRIDE \
        LANG=C.UTF-8 DISPLAY=":$disp" "$wine64" "$exe" </dev/null >"$out/tembrel-$name.log" 2>&1 &
    app_pid=$!
    poll 30 find_window
    if ! alive; then
        wait_exit 0
        start_error="the program ended with status $exit_status before showing a window: $(tr -s '\n' ' ' <"$out/tembrel-$name.log" | head -c 300)"
        return 1
    fi
    if [ -z "$win" ]; then
        x import -window root "$out/tembrel-$name-no-window.png" 2>/dev/null
        start_error="no visible window of the process after 30 s; screen in $out/tembrel-$name-no-window.png"
        return 1
    fi
    poll 10 is_active || { start_error="window $win (\"$(window_title)\") never became active"; return 1; }
    if ! poll 10 is_painted; then
        cp "$tmp/ready.png" "$out/tembrel-$name-not-painted.png" 2>/dev/null
        start_error="window $win (\"$(window_title)\") never painted; see $out/tembrel-$name-not-painted.png"
        return 1
    fi
}
find_window() {
    alive || return 0 # ended: nothing to wait for
    win=$(x xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1)
    [ -n "$win" ]
}
window_title() { x xprop -id "$win" _NET_WM_NAME 2>/dev/null | sed -n 's/^[^=]*= "\(.*\)"$/\1/p'; }
is_painted() {
    shot "$tmp/ready.png" || return 1
    # The dialog's background in the top-left corner, and "&Run ALL 3" drawn in more than one colour.
    [ "$(pixel "$tmp/ready.png" 2 2)" != "srgb(0,0,0)" ] &&
        [ "$(convert "$tmp/ready.png" -crop 81x33+160+328 +repage -format '%k' info: 2>/dev/null)" -gt 1 ]
}




# ---- what the window shows


# The first image of the window's icon as the window manager gets it, on white, to FILE.
window_icon() { # FILE
    x xprop -id "$win" -notype -f _NET_WM_ICON 32c _NET_WM_ICON 2>/dev/null | sed 's/^[^=]*= *//' | tr -d ' ' |
        tr ',' '\n' | awk 'NR == 1 { w = $1 } NR == 2 { h = $1; print "P3", w, h, 255 }
            NR > 2 && NR <= 2 + w * h {
                a = int($1 / 16777216) % 256; r = int($1 / 65536) % 256; g = int($1 / 256) % 256; b = $1 % 256
                print int((r * a + 255 * (255 - a)) / 255), int((g * a + 255 * (255 - a)) / 255), int((b * a + 255 * (255 - a)) / 255)
            }' | convert ppm:- "$1" 2>/dev/null
}

# The rectangles WxH+X+Y of the shapes drawn on the background BG of FILE, one a line.
shapes() { # FILE BG
    convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" \
        -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null |
        awk '$NF ~ /^(gray\(0\)|srgba?\(0,0,0[,)])/ { print $2 }'
}


# The result boxes, 87 x 19: Left of column COLUMN, and the Tops of the Variants, Short
# Integer and Long Integer bands' Start, Stop and Elapsed boxes.
box_left() { echo $((96 + 104 * $1)); }
variants_tops="16 40 64"
short_tops="128 152 176"
long_tops="240 264 288"

# Whether the box at X Y in FILE is drawn: its inside is not the dialog's background BG.
box_drawn() { # FILE X Y BG
    local f
    f=$(background_fraction "$1" $(($2 + 2)) $(($3 + 2)) 82 15 "$4")
    awk -v f="${f:-1}" 'BEGIN { exit !(f < 0.1) }'
}

# How wide the text of the box at X Y in FILE is: the span of its dark pixels; 0 for none.
text_width() { # FILE X Y
    local span
    span=$(convert "$1" -crop "82x15+$(($2 + 2))+$(($3 + 2))" +repage -colorspace gray -threshold 50% \
        -format '%@' info: 2>/dev/null)
    echo "${span%%x*}" | grep -x '[0-9]*' || echo 0
}

# What the boxes of COLUMN at TOPS show in FILE: "-" for a box not drawn, else the width
# of its text; e.g. "53 49 61".
column_texts() { # FILE COLUMN BG TOPS
    local left top seen=()
    left=$(box_left "$2")
    for top in $4; do
        if box_drawn "$1" "$left" "$top" "$3"; then
            seen+=("$(text_width "$1" "$left" "$top")")
        else
            seen+=(-)
        fi
    done
    echo "${seen[*]}"
}

# Whether a column's Start, Stop and Elapsed boxes (LOOKS, as column_texts gives them) all
# show a run's result: a time of day in Start and Stop, and ".012 seconds" in Elapsed,
# wider than any of its texts while the run goes on ("Elapsed:", "10" to "200").
shows_result() { # LOOKS
    local start stop elapsed
    read -r start stop elapsed <<<"$1"
    [ "$start" != - ] && [ "$stop" != - ] && [ "$elapsed" != - ] &&
        [ "$start" -ge 30 ] && [ "$stop" -ge 30 ] && [ "$elapsed" -ge 50 ]
}

# Succeeds once the boxes of COLUMN at TOPS show a result; leaves the screenshot in
# $tmp/column.png and what it shows in $looks.
result_shown() { # COLUMN BG TOPS
    shot "$tmp/column.png" || return 1
    looks=$(column_texts "$tmp/column.png" "$1" "$2" "$3")
    shows_result "$looks"
}

# Runs the stopped program for a few milliseconds and stops it again; leaves what its
# window shows then in $tmp/slice.png.
run_a_slice() {
    kill -CONT "$app_pid"
    sleep 0.002
    kill -STOP "$app_pid"
    shot "$tmp/slice.png"
}

# Sends what COMMAND... sends to the program while it is stopped, then runs it a slice at a
# time until a run is seen under way in COLUMN of the band at TOPS: its Elapsed box shown,
# its Stop box not yet. Leaves the program stopped there, so that what is sent next can
# only reach it through the run's own pump. Fails when the run ends unseen, or after 20 s.
stop_inside_run() { # COLUMN TOPS COMMAND...
    local left stop elapsed deadline=$((${EPOCHREALTIME/./} + 20000000))
    left=$(box_left "$1")
    read -r _ stop elapsed <<<"$2"
    shift 2
    kill -STOP "$app_pid"
    "$@"
    while ((${EPOCHREALTIME/./} < deadline)); do
        run_a_slice || continue
        box_drawn "$tmp/slice.png" "$left" "$stop" "$bg" && return 1
        box_drawn "$tmp/slice.png" "$left" "$elapsed" "$bg" && return 0
    done
    return 1
}

# Runs the stopped program a slice at a time until a Stop box of the band at TOPS shows in
# column 0 or 1; prints the columns whose Stop box shows then ("1", "0", "0 1"), or nothing
# after 20 s.
first_stopped_column() { # TOPS
    local stop shown deadline=$((${EPOCHREALTIME/./} + 20000000))
    stop=$(echo "$1" | cut -d' ' -f2)
    while ((${EPOCHREALTIME/./} < deadline)); do
        run_a_slice || continue
        shown=
        box_drawn "$tmp/slice.png" "$(box_left 0)" "$stop" "$bg" && shown=0
        box_drawn "$tmp/slice.png" "$(box_left 1)" "$stop" "$bg" && shown="${shown:+$shown }1"
        [ -n "$shown" ] && { echo "$shown"; return; }
    done
}

# ---- caption, client area and the five buttons

if start_app layout; then
    cp "$tmp/ready.png" "$out/tembrel-start.png"
    name=$(window_title)
    size="$(client_width) x $(client_height)"
    check "$([ "$name" = "$title" ]; echo $?)" "the window is titled \"$title\"" "title is \"$name\""
    check "$([ "$size" = "507 x 370" ]; echo $?)" "the client area is 507 x 370" "client area is $size"
    corner=$(x xwininfo -id "$win" 2>/dev/null | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x ", " y }')
    check "$([ "$corner" = "60, 102" ]; echo $?)" "the client area's top-left corner is at 60, 102 on the screen" \
        "it is at $corner"

    # Without the zip's ICO reader, Wine gives the window an icon of its own.
    window_icon "$tmp/icon.png"
    cp "$tmp/icon.png" "$out/tembrel-window-icon.png" 2>/dev/null
    icon_seen=$(identify -format '%wx%h' "$tmp/icon.png" 2>/dev/null)
    matches=
    for entry in $(identify -format '%p:%wx%h\n' "$ico" 2>/dev/null | sed -n "s/:$icon_seen\$//p"); do
        convert "${ico}[$entry]" -background white -flatten "$tmp/ico.png" 2>/dev/null
        [ "$(compare -metric AE -fuzz 5% "$tmp/icon.png" "$tmp/ico.png" null: 2>&1)" = 0 ] && matches="image $entry"
    done
    check "$([ -n "$matches" ]; echo $?)" "the window's icon is the program's own: $icon_seen, tembrel.ico's ${matches:-?}" \
        "the window's ${icon_seen:-missing} icon is none of tembrel.ico's images; see $out/tembrel-window-icon.png"

    # Each button is one shape on the dialog's background, its edge all round its rectangle.
    # (Without the zip's windowsvista style Qt draws the classic one, whose outer edge is
    # partly the background's colour: 79 x 31 shapes.)
    bg=$(pixel "$tmp/ready.png" 2 2)
    shapes "$tmp/ready.png" "$bg" >"$tmp/shapes.txt"
    while IFS='|' read -r rectangle button; do
        check "$(grep -qx "$rectangle" "$tmp/shapes.txt"; echo $?)" "\"$button\" is drawn at $rectangle" \
            "shapes drawn, WxH+X+Y: $(grep -E '^([2-9][0-9]|[0-9]{3})x([2-9][0-9]|[0-9]{3})\+' "$tmp/shapes.txt" | tr '\n' ' '); see $out/tembrel-start.png"
    done <<'BUTTONS'
81x33+8+32|&Variants
81x33+8+144|&Short Integer
81x33+8+256|&Long Integer
81x33+160+328|&Run ALL 3
81x33+296+328|&End
BUTTONS

    before="$(column_texts "$tmp/ready.png" 0 "$bg" "$variants_tops") $(column_texts "$tmp/ready.png" 0 "$bg" "$short_tops") $(column_texts "$tmp/ready.png" 0 "$bg" "$long_tops")"
    check "$([ "$before" = "- - - - - - - - -" ]; echo $?)" "before any run, no result boxes are shown" \
        "the nine boxes show (text widths, - for not drawn): $before"
else
    # Nothing else can be seen of a program that does not start.
    not_ok "the program starts from the unpacked zip and shows its window" "$start_error"
    finish
fi
stop_app

# ---- Enter runs the three tests

if start_app run-all; then
    bg=$(pixel "$tmp/ready.png" 2 2)
    x xdotool key Return
    # The Variants run is the last of the three: once its result shows, all are done.
    poll 20 result_shown 0 "$bg" "$variants_tops"
    shot "$tmp/after.png"
    cp "$tmp/after.png" "$out/tembrel-after-run-all.png"
    while IFS='|' read -r test tops; do
        looks=$(column_texts "$tmp/after.png" 0 "$bg" "${!tops}")
        check "$(shows_result "$looks"; echo $?)" \
            "Enter runs \"$test\": its Start, Stop and Elapsed boxes show the run's times and figure" \
            "text widths of Start, Stop, Elapsed ('-' for not drawn): $looks; see $out/tembrel-after-run-all.png"
    done <<'TESTS'
&Long Integer|long_tops
&Short Integer|short_tops
&Variants|variants_tops
TESTS
else
    for test in "&Long Integer" "&Short Integer" "&Variants"; do
        not_ok "Enter runs \"$test\": its Start, Stop and Elapsed boxes show the run's times and figure" "$start_error"
    done
fi
stop_app

# ---- six Long Integer runs widen the window; a seventh does nothing

# Succeeds once the client width reads the same twice, 0.1 s apart; sets width.
width_settled() {
    local a
    a=$(client_width) || return 1
    sleep 0.1
    width=$(client_width) && [ "$a" = "$width" ]
}
frame_known() { [ -n "$(frame_width)" ]; }
# Succeeds once two looks at the window 0.2 s apart are the same; leaves it in $tmp/still.png.
window_still() {
    shot "$tmp/before-still.png" && sleep 0.2 && shot "$tmp/still.png" &&
        [ "$(compare -metric AE "$tmp/before-still.png" "$tmp/still.png" null: 2>&1)" = 0 ]
}

what="Alt+L six times widens the window by 104 px at the runs its frame calls for"
if start_app widen; then
    poll 10 frame_known
    frame=$(frame_width)
    bg=$(pixel "$tmp/ready.png" 2 2)
    widths=()
    problem=
    for run in 1 2 3 4 5 6; do
        x xdotool key alt+l
        if ! poll 10 result_shown $((run - 1)) "$bg" "$long_tops"; then
            problem="run $run: its boxes show $looks after 10 s"
            alive || { wait_exit 0; problem="the process ended with status $exit_status during run $run"; }
            cp "$tmp/column.png" "$out/tembrel-widen-run-$run.png" 2>/dev/null
        fi
        width=
        poll 5 width_settled
        widths+=("${width:-?}")
        [ -n "$problem" ] && break
    done
    cp "$tmp/column.png" "$out/tembrel-after-six-runs.png" 2>/dev/null
    # The window widens when the next column's left edge would reach past its outer
    # width, client area and frame: 96 + 104 * (run + 1) > 507 + frame.
    case $frame in
    [0-4]) expected="507 507 507 611 715 819" ;;
    [5-9] | [1-9][0-9] | 10[0-8]) expected="507 507 507 507 611 715" ;;
    *) expected= ;;
    esac
    detail="frame $frame px; client width after each run: ${widths[*]}; expected: ${expected:-none for this frame}"
    if [ -n "$problem" ]; then
        not_ok "$what" "$problem; $detail"
    else
        check "$([ -n "$expected" ] && [ "${widths[*]}" = "$expected" ]; echo $?)" "$what: $detail" "$detail"
    fi

    what="a seventh Alt+L changes nothing"
    if [ -z "$problem" ] && alive; then
        # The last run's repaints are over before the window is taken as it stands.
        poll 5 window_still
        cp "$tmp/still.png" "$tmp/six.png"
        x xdotool key alt+l
        # Nothing is to happen; watch for a while that nothing does.
        changed=
        for ((i = 0; i < 15; i++)); do
            sleep 0.1
            alive || break
            w=$(client_width)
            [ "$w" != "${widths[5]}" ] && changed="client width became $w px"
        done
        if ! alive; then
            wait_exit 0
            not_ok "$what" "the process ended with status $exit_status"
        else
            shot "$tmp/seven.png"
            diff=$(compare -metric AE "$tmp/six.png" "$tmp/seven.png" null: 2>&1)
            if [ -n "$changed" ]; then
                not_ok "$what" "$changed"
            elif [ "$diff" != 0 ]; then
                cp "$tmp/six.png" "$out/tembrel-before-seventh-run.png"
                cp "$tmp/seven.png" "$out/tembrel-after-seventh-run.png"
                not_ok "$what" "$diff pixels of the window changed; see $out/tembrel-after-seventh-run.png"
            else
                ok "$what: client width stays ${widths[5]} px, not a pixel changes, process running"
            fi
        fi
    else
        not_ok "$what" "the six runs did not complete"
    fi
else
    not_ok "$what" "$start_error"
    not_ok "a seventh Alt+L changes nothing" "$start_error"
fi
stop_app

# ---- a run started inside a running one takes the next column

# A click on "&Variants" starts a run; Alt+V, sent while it is seen under way, starts a
# second run inside it, in the next column, which ends first.
what="Alt+V during a Variants run starts a run inside it, in the next column; both show their results"
if start_app nested; then
    bg=$(pixel "$tmp/ready.png" 2 2)
    if stop_inside_run 0 "$variants_tops" x xdotool mousemove --window "$win" 48 48 click 1; then
        x xdotool key alt+v
        ended_first=$(first_stopped_column "$variants_tops")
        kill -CONT "$app_pid"
        poll 20 result_shown 0 "$bg" "$variants_tops"
        poll 10 result_shown 1 "$bg" "$variants_tops"
        shot "$tmp/nested.png"
        cp "$tmp/nested.png" "$out/tembrel-nested-run.png"
        first=$(column_texts "$tmp/nested.png" 0 "$bg" "$variants_tops")
        second=$(column_texts "$tmp/nested.png" 1 "$bg" "$variants_tops")
        third=$(column_texts "$tmp/nested.png" 2 "$bg" "$variants_tops")
        others="$(column_texts "$tmp/nested.png" 0 "$bg" "$long_tops") $(column_texts "$tmp/nested.png" 0 "$bg" "$short_tops")"
        check "$([ "$ended_first" = 1 ] && shows_result "$first" && shows_result "$second" && [ "$third" = "- - -" ] &&
            [ "$others" = "- - - - - -" ]
        echo $?)" "$what" \
            "first Stop box shown in column(s): ${ended_first:-none}; Variants columns 0, 1, 2 (text widths): $first | $second | $third; Long and Short column 0: $others; see $out/tembrel-nested-run.png"
    else
        kill -CONT "$app_pid"
        not_ok "$what" "the click on \"&Variants\" started no run that could be seen under way"
    fi
else
    not_ok "$what" "$start_error"
fi
stop_app

# ---- Esc, "&End" and the window manager's close end the program, idle or in a run

end_by() {
    case $1 in
    Escape) x xdotool key Escape ;;
    End) x xdotool mousemove --window "$win" 336 344 click 1 ;;
    close) x wmctrl -i -c "$win" ;;
    esac
}
# Each way, with the program idle, or stopped inside a Variants run started by Alt+V.
while IFS='|' read -r ending when what; do
    if start_app "end-$ending-$when"; then
        bg=$(pixel "$tmp/ready.png" 2 2)
        if [ "$when" = idle ]; then
            end_by "$ending"
        elif stop_inside_run 0 "$variants_tops" x xdotool key alt+v; then
            end_by "$ending"
            kill -CONT "$app_pid"
        else
            kill -CONT "$app_pid"
            not_ok "$what ends the program with status 0" "Alt+V started no run that could be seen under way"
            stop_app
            continue
        fi
        wait_exit 10
        check "$([ "$exit_status" = 0 ]; echo $?)" "$what ends the program with status 0" "exit status: $exit_status"
    else
        not_ok "$what ends the program with status 0" "$start_error"
    fi
    stop_app
done <<'WAYS'
Escape|idle|Esc
End|idle|a click on "&End"
close|idle|the window manager's close
Escape|run|Esc during a Variants run
End|run|a click on "&End" during a Variants run
close|run|the window manager's close during a Variants run
WAYS

finish
