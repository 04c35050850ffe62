#!/usr/bin/env bash
# Cross-builds the Qt-free core and its tests for one Windows target with MinGW-w64 and
# runs the tests under Wine.
#
#   run-under-wine.sh TARGET BUILD_DIR WINEPREFIX WINE64 [CMAKE_ARGUMENT...]
#
# TARGET is x86_64-w64-mingw32 or i686-w64-mingw32. The tests of both targets share one
# Wine prefix of the build's own, a 64-bit Windows that also runs 32-bit programs when
# 32-bit Wine is installed; whichever test comes first makes it while its build runs.
# WINE64 is the 64-bit Wine loader; Debian's wine32 puts the 32-bit one beside it. When that
# is not installed, the i686 build is still made and its run skipped: exit status 77.
set -euo pipefail
if [ $# -lt 4 ]; then
    echo "usage: $0 TARGET BUILD_DIR WINEPREFIX WINE64 [CMAKE_ARGUMENT...]" >&2
    exit 2
fi
target=$1 build=$2 wine64=$4
export WINEPREFIX=$3
shift 4
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
wineDir=$(dirname "$(readlink -f "$wine64")")
case $target in
x86_64-w64-mingw32) loader=$wine64 ;;
i686-w64-mingw32) loader=$wineDir/wine ;;
*)
    echo "$0: unknown target $target" >&2
    exit 2
    ;;
esac

# No display and no prompts: Wine runs the console program only, and the .NET and HTML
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
    "$wine64" wineboot --init || { echo "wineboot could not make the prefix $WINEPREFIX" >&2; return 1; }
    # The services that wineboot started would hold on to CTest's output for seconds.
    "$wineDir/wineserver" -k || true
    echo "Wine prefix $WINEPREFIX made in $((SECONDS - started)) s"
}

preparing=
if [ -x "$loader" ]; then
    mkdir -p "$(dirname "$WINEPREFIX")"
    (flock 9 && makePrefix) 9>"$WINEPREFIX.lock" &
    preparing=$!
fi
cmake -S "$here" -B "$build" --toolchain "$root/cmake/toolchains/$target.cmake" "$@" >/dev/null
cmake --build "$build"
if [ -z "$preparing" ]; then
    echo "Skipped: 32-bit Wine is not installed ($loader is missing), so the $target build"
    echo "was made but cannot run. It needs the i386 architecture in dpkg; as root:"
    echo "  dpkg --add-architecture i386 && apt-get update && apt-get install wine32:i386"
    exit 77
fi
wait "$preparing"
"$loader" "$build/bin/tst_windows.exe"
