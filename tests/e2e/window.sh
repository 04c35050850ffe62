# Sourced by the end-to-end tests (Linux and Wine), after desktop.sh: their checks, and
# what they read of the program and its window. The caller sets app_pid (the program) and
# win (its window).
#
#   ok WHAT, not_ok WHAT DETAILS, check STATUS WHAT DETAILS, finish
#                          a check's line; finish prints "N passed, M failed" and ends
#   alive, wait_exit SECONDS, stop_app
#                          the program's state; wait_exit sets exit_status
#   shot FILE, pixel FILE X Y, client_width, client_height, frame_width, is_active,
#   background_fraction FILE X Y W H BG
#                          what the window shows

passed=0
failed=0
ok() { echo "ok - $1"; passed=$((passed + 1)); }
not_ok() { echo "not ok - $1 ($2)"; failed=$((failed + 1)); }
check() { # check CONDITION-STATUS WHAT DETAILS
    if [ "$1" -eq 0 ]; then ok "$2"; else not_ok "$2" "$3"; fi
}
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}
is_active() { [ "$(x xdotool getactivewindow 2>/dev/null)" = "$win" ]; }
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
shot() { x import -window "$win" "$1" 2>/dev/null; }
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info: 2>/dev/null; }
client_width() { x xwininfo -id "$win" 2>/dev/null | awk '/^  Width:/ { print $2 }'; }
client_height() { x xwininfo -id "$win" 2>/dev/null | awk '/^  Height:/ { print $2 }'; }
# Left + right of the frame openbox put around the window.
frame_width() {
    x xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null |
        sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *[0-9]*, *[0-9]*$/\1 \2/p' | awk '{ print $1 + $2 }'
}
# The fraction of the pixels in a rectangle that are colour BG.
background_fraction() { # FILE X Y W H BG
    convert "$1" -crop "$4x$5+$2+$3" +repage -fill black +opaque "$6" -fill white -opaque "$6" \
        -format '%[fx:mean]' info: 2>/dev/null
}
