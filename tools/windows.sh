#!/usr/bin/env bash
# Builds the program for Windows from Linux, with Debian's MinGW-w64 compiler:
#
#   tools/windows.sh          build-win64/tembrel-1.0-win64.zip: tembrel.exe and
#                             tembrel-bench.exe with the DLLs they need, ready to unzip;
#                             and build-win64/tembrel-1.0-win64-setup.exe, which installs
#                             the same files for the user who runs it
#   tools/windows.sh --test   the same, then every Windows test under Wine: the 64-bit
#                             build's (ctest --preset win64) and the 32-bit core's (win32)
#
# Qt for Windows is built once from Debian's qt6-base source into a cache folder
# (tools/qt-mingw.sh); later runs reuse it and only build what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
test=false
case ${1:-} in
    "") ;;
    --test) test=true ;;
    *) echo "usage: tools/windows.sh [--test]" >&2; exit 2 ;;
esac
. tools/packages.sh
if $test; then
    require_packages "${windows_qt_packages[@]}" "${windows_installer_packages[@]}" "${windows_test_packages[@]}" "${desktop_packages[@]}" \
        "${bench_compare_packages[@]}"
else
    require_packages "${windows_qt_packages[@]}" "${windows_installer_packages[@]}"
fi

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
TEMBREL_QT_WIN64=$(CMAKE_BUILD_PARALLEL_LEVEL=$jobs bash tools/qt-mingw.sh x86_64-w64-mingw32)
export TEMBREL_QT_WIN64
# The zip and the installer alone need nothing of the tests (doctest, Wine, icoutils).
cmake --preset win64 -DBUILD_TESTING=$($test && echo ON || echo OFF) >/dev/null
cmake --build --preset win64 -j "$jobs"
(cd build-win64 && cpack >/dev/null)
echo "Made build-win64/tembrel-1.0-win64.zip and build-win64/tembrel-1.0-win64-setup.exe"
$test || exit 0
ctest --preset win64 -j "$jobs"
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j "$jobs"
ctest --preset win32 -j "$jobs"
