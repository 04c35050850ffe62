#!/usr/bin/env bash
# Builds everything and runs every test: the release build with the checks of the
# measured loops, then the same tests built with AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
require_packages "${build_packages[@]}" valgrind binutils locales \
    xvfb openbox xdotool wmctrl x11-utils x11-xserver-utils xclip imagemagick fonts-dejavu-core \
    dbus-daemon dbus-bin at-spi2-core python3-pyatspi

strict=()
[ "${CI:-}" = true ] && strict=(-DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
jobs=$(nproc)

echo "== Release build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${strict[@]}" >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")
bash tools/check-workloads.sh build/bin/tembrel-bench

echo "== Sanitizer build"
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${strict[@]}" \
    -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" >/dev/null
cmake --build build-sanitize -j "$jobs"
export ASAN_OPTIONS=abort_on_error=0:halt_on_error=1:detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
(cd build-sanitize && ctest --output-on-failure -j "$jobs")
