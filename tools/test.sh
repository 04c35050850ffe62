#!/usr/bin/env bash
# Builds everything and runs every test, one build after another, each from its preset in
# CMakePresets.json (`cmake --preset NAME && cmake --build --preset NAME && ctest --preset
# NAME` repeats one):
#   release    GCC, optimised, in build/: every test, the checks of the measured loops too
#   sanitize   GCC with AddressSanitizer and UBSan: every test but the loop checks
#   clang      Clang, optimised: every test
#   gcc-lto    GCC, optimised at link time: the loop checks
#   clang-lto  Clang with ThinLTO: the loop checks
#   win64      64-bit Windows (tools/windows.sh --test): the zip, and its tests under Wine
#   win32      32-bit Windows: the core's tests under Wine
# Every build but release treats warnings as errors; build/ stays as tools/run.sh uses it.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
require_packages "${build_packages[@]}" "${window_packages[@]}" "${package_packages[@]}" "${windows_qt_packages[@]}" "${windows_test_packages[@]}" clang lld llvm \
    valgrind binutils locales xvfb openbox xdotool wmctrl x11-utils x11-xserver-utils xclip imagemagick \
    fonts-dejavu-core dbus-daemon dbus-bin at-spi2-core python3-pyatspi weston orca
bash tools/windows-packages.sh

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

build_and_test() { # preset
    echo "== $1"
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j "$jobs"
    ctest --preset "$1" -j "$jobs"
}

build_and_test release
bash tools/check-package.sh
bash bench/window/bench-window.sh --build build --rounds 1 --cold 3 # figures only, no threshold
bash tools/windows.sh --test
build_and_test sanitize
build_and_test clang
build_and_test gcc-lto
build_and_test clang-lto
