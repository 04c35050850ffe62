#!/usr/bin/env bash
# Builds and runs the tests; each build is a workflow preset in CMakePresets.json
# (`cmake --workflow --preset NAME` repeats one: configure, build, test). The usage below
# says what each form runs. Every build but release treats warnings as errors; build/ stays
# as tools/run.sh uses it. After each build's tests, each test that gave no verdict runs
# again, alone; a second no verdict is a failure. A failed build does not stop the others;
# the summary at the end (tools/test-summary.py) gives, per build, the tests passed, failed
# and skipped, expected or not, with each skip's reason, and the status is 1 if any failed.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    cat <<'USAGE'
usage: bash tools/test.sh [--all]

  bash tools/test.sh        the release build in build/ (GCC, optimised) and every test it
                            has: the unit tests, the window's end-to-end tests on an X
                            desktop and under Wayland, the checks of the measured loops,
                            the faults planted for the tests to catch (tests/faults/),
                            the Debian packages, the window benchmark's short form.
                            A few minutes; no Qt for Windows.
  bash tools/test.sh --all  the same, then the whole matrix:
                              sanitize      GCC with AddressSanitizer and UBSan
                              clang         Clang, optimised
                              gcc-lto, clang-lto, clang-lto-ld
                                            link-time optimised builds: the loop checks
                              win64, win32  the Windows builds (tools/windows.sh --test),
                                            their tests under Wine; Qt for Windows is
                                            built once, 20 minutes or more the first time

As root it installs the Debian packages it misses; otherwise it prints the one apt-get
line to run as root.
USAGE
}
all=false
case "$*" in
    "") ;;
    --all) all=true ;;
    -h|--help) usage; exit 0 ;;
    *) echo "usage: bash tools/test.sh [--all]   (--help says what each form runs)" >&2; exit 2 ;;
esac

. tools/packages.sh
packages=("${build_packages[@]}" "${window_packages[@]}" "${locale_packages[@]}" "${loop_check_packages[@]}"
    "${package_packages[@]}" "${desktop_packages[@]}" "${e2e_window_packages[@]}" "${bench_compare_packages[@]}"
    "${busy_machine_packages[@]}" "${paste_packages[@]}")
if $all; then
    packages+=("${clang_packages[@]}" "${windows_qt_packages[@]}" "${windows_installer_packages[@]}"
        "${windows_test_packages[@]}")
fi
require_packages "${packages[@]}"
if $all; then
    bash tools/windows-packages.sh
fi

jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$jobs}

results=()
# record "NAME=BUILD..." COMMAND...: runs the builds, then once more, alone, each of their
# tests that gave no verdict; keeps their status for the summary.
record() {
    local builds=$1 build status=0
    shift
    echo "== ${builds%%=*}"
    for build in $builds; do
        rm -f "${build#*=}/ctest-junit.xml"
    done
    "$@" || status=$?
    python3 tools/test-summary.py --again $builds
    for build in $builds; do
        results+=("$build=$status")
    done
}

record release=build cmake --workflow --preset release
if $all; then
    record "win64=build-win64 win32=build-win32" bash tools/windows.sh --test
    for preset in sanitize clang gcc-lto clang-lto clang-lto-ld; do
        record "$preset=build-$preset" cmake --workflow --preset "$preset"
    done
fi

python3 tools/test-summary.py "${results[@]}"
