#!/usr/bin/env bash
# Cross-builds the Qt-free core and its tests for one Windows target with MinGW-w64 and
# runs the tests under Wine, in a Wine prefix of their own inside the build folder.
#
#   run-under-wine.sh TARGET BUILD_DIR WINE64 [CMAKE_ARGUMENT...]
#
# TARGET is x86_64-w64-mingw32 or i686-w64-mingw32; WINE64 the 64-bit Wine loader, beside
# which Debian's wine32 puts the 32-bit one. When the 32-bit loader that the i686 build
# needs is not installed, the build is still made, and the run skipped: exit status 77.
set -euo pipefail
if [ $# -lt 3 ]; then
    echo "usage: $0 TARGET BUILD_DIR WINE64 [CMAKE_ARGUMENT...]" >&2
    exit 2
fi
target=$1 build=$2 wine64=$3
shift 3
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
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The tests run in the Wine server that made the prefix; ours stops with this script.
stopWine() { "$wineDir/wineserver" -k 2>/dev/null || true; }
trap stopWine EXIT

# A new prefix is made while the cross build runs.
booting=
if [ -x "$loader" ] && [ ! -f "$WINEPREFIX/.update-timestamp" ]; then
    mkdir -p "$build"
    "$wine64" wineboot --init &
    booting=$!
fi
started=$SECONDS
cmake -S "$here" -B "$build" --toolchain "$root/cmake/toolchains/$target.cmake" "$@" >/dev/null
cmake --build "$build"
if [ -n "$booting" ]; then
    wait "$booting"
    echo "New Wine prefix $WINEPREFIX made, with the build, in $((SECONDS - started)) s"
fi

if [ ! -x "$loader" ]; then
    echo "Skipped: 32-bit Wine is not installed ($loader is missing), so the $target build"
    echo "was made but cannot run. It needs the i386 architecture in dpkg; as root:"
    echo "  dpkg --add-architecture i386 && apt-get update && apt-get install wine32:i386"
    exit 77
fi
"$loader" "$build/bin/tst_windows.exe"
