#!/usr/bin/env bash
# Builds everything and runs every test, one build after another, each a workflow preset in
# CMakePresets.json (`cmake --workflow --preset NAME` repeats one: configure, build, test):
#   release    GCC, optimised, in build/: every test, the checks of the measured loops, the
#              .deb with lintian (test "package") and the window benchmark's short form
#              (test "window_bench", whose targets are for information)
#   sanitize   GCC with AddressSanitizer and UBSan: every test but those three kinds
#   clang      Clang, optimised: every test but the package and the window benchmark
#   gcc-lto    GCC, optimised at link time: the loop checks
#   clang-lto  Clang with ThinLTO and lld: the loop checks
#   clang-lto-ld  the same with the system's linker (GNU ld), as a distribution links it
#   win64      64-bit Windows (tools/windows.sh --test): the zip and the installer, and
#              their tests under Wine
#   win32      32-bit Windows: the core's tests under Wine (32-bit Wine is added in CI only)
# Every build but release treats warnings as errors; build/ stays as tools/run.sh uses it.
# A failed build does not stop the others; the summary at the end gives, per build, the
# tests passed, failed and skipped with each skip's reason, and the status is 1 if any failed.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
require_packages "${build_packages[@]}" "${window_packages[@]}" "${package_packages[@]}" "${windows_qt_packages[@]}" "${windows_installer_packages[@]}" "${windows_test_packages[@]}" clang lld llvm \
    valgrind binutils locales xvfb openbox xdotool wmctrl x11-utils x11-xserver-utils xclip imagemagick \
    tzdata fonts-dejavu-core dbus-daemon dbus-bin at-spi2-core python3-gi gir1.2-atspi-2.0 python3-pyatspi python3-xlib weston orca \
    libbenchmark-tools python3-scipy
bash tools/windows-packages.sh

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$jobs}

results=()
record() { # "NAME=BUILD..." COMMAND...: runs the builds, keeps their status for the summary
    local builds=$1 build status=0
    shift
    echo "== ${builds%%=*}"
    for build in $builds; do
        rm -f "${build#*=}/ctest-junit.xml"
    done
    "$@" || status=$?
    for build in $builds; do
        results+=("$build=$status")
    done
}

record release=build cmake --workflow --preset release
record "win64=build-win64 win32=build-win32" bash tools/windows.sh --test
for preset in sanitize clang gcc-lto clang-lto clang-lto-ld; do
    record "$preset=build-$preset" cmake --workflow --preset "$preset"
done

python3 tools/test-summary.py "${results[@]}"
for result in "${results[@]}"; do
    [ "${result##*=}" = 0 ] || exit 1
done
