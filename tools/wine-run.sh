#!/usr/bin/env bash
# Runs a Windows console program under Wine: the emulator through which CTest runs the
# Windows builds' tests (CMAKE_CROSSCOMPILING_EMULATOR of the win64 and win32 presets).
#
#   tools/wine-run.sh LOADER PROGRAM.exe [ARGUMENT...]
#
# LOADER is /usr/lib/wine/wine64 for 64-bit programs, /usr/lib/wine/wine for 32-bit ones.
# The prefix is $WINEPREFIX, or one kept in the cache folder (as tools/qt-mingw.sh's) and
# made on first use: a 64-bit Windows that also runs 32-bit programs when 32-bit Wine is
# installed. When it is not, a 32-bit program is skipped (exit status 77) with the line
# that installs it.
set -euo pipefail
if [ $# -lt 2 ]; then
    echo "usage: $0 LOADER PROGRAM.exe [ARGUMENT...]" >&2
    exit 2
fi
loader=$1
shift
wineDir=$(dirname "$(readlink -f /usr/lib/wine/wine64)")
if [ ! -x "$loader" ]; then
    echo "Skipped: $loader is missing, so $(basename "$1") cannot run. 32-bit Wine needs the"
    echo "i386 architecture in dpkg; as root:"
    echo "  dpkg --add-architecture i386 && apt-get update && apt-get install wine32:i386"
    exit 77
fi
cache=${TEMBREL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tembrel}
export WINEPREFIX=${WINEPREFIX:-$cache/wine-tests}
# No display and no prompts: Wine runs console programs only, and the .NET and HTML
# engines that a new prefix would offer to install are turned off.
unset DISPLAY WAYLAND_DISPLAY
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

makePrefix() {
    # A prefix made before 32-bit Wine was installed has no 32-bit system folder.
    if [ -x "$wineDir/wine" ] && [ ! -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]; then
        rm -rf "$WINEPREFIX"
    fi
    [ -f "$WINEPREFIX/.update-timestamp" ] && return 0
    local started=$SECONDS
    "$wineDir/wine64" wineboot --init || { echo "wineboot could not make the prefix $WINEPREFIX" >&2; return 1; }
    # The services that wineboot started would hold on to CTest's output for seconds.
    "$wineDir/wineserver" -k || true
    echo "Wine prefix $WINEPREFIX made in $((SECONDS - started)) s" >&2
}
mkdir -p "$(dirname "$WINEPREFIX")"
(flock 9 && makePrefix) 9>"$WINEPREFIX.lock"
exec "$loader" "$@"
