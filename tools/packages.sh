# Sourced by the README's commands, from the checkout's top folder, and by the tests'
# helpers: makes sure the Debian packages they need are there. As root it installs what is missing; otherwise it prints
# the one line to run and stops. Then it makes sure that the build can be made by whoever
# runs it: root installs packages into a user's checkout but builds nothing there (the
# build folders would then be root's, and the user's next build would fail), and a build
# folder that the user cannot write is named with its fix before CMake fails on it.

require_packages() {
    install_missing_packages "$@"
    require_buildable_checkout
}

# PACKAGE...: as root installs those that are missing; otherwise prints the one line to
# run and stops. For a command that builds nothing, in whatever folder it is run.
install_missing_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$package")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        if [ "$(id -u)" -eq 0 ]; then
            echo "Installing missing Debian packages: ${missing[*]}"
            apt_get_quietly update
            apt_get_quietly install -y --no-install-recommends "${missing[@]}"
        else
            echo "Missing Debian packages. Run as root:"
            echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
            exit 1
        fi
    fi
}

# apt-get ARGUMENTS..., its output kept in a log file, shown only when it fails: dpkg's
# progress of hundreds of packages would bury the tests' own output. Of an installation
# it says one line, apt's count of the packages it installed.
apt_get_quietly() {
    local log
    log=$(mktemp "${TMPDIR:-/tmp}/tembrel-apt-get.XXXXXX")
    if ! DEBIAN_FRONTEND=noninteractive apt-get "$@" </dev/null >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "apt-get $1 failed; the last lines of its output are above, all of it in $log" >&2
        exit 1
    fi
    if [ "$1" = install ]; then
        echo "  $(grep -m1 'newly installed' "$log") (apt-get's output: $log)"
    else
        rm -f "$log"
    fi
}

require_buildable_checkout() {
    local owner command unwritable
    owner=$(stat -c %U .)
    command="bash ${0#./}"
    # CI builds as root in whatever checkout it was given.
    if [ "$(id -u)" -eq 0 ] && [ "$(stat -c %u .)" -ne 0 ] && [ "${CI:-}" != true ]; then
        echo "The Debian packages are in place; this checkout is $owner's, so run '$command' again as $owner."
        exit 1
    fi
    # The first build folder holding anything its user cannot write (root writes them all).
    [ "$(id -u)" -eq 0 ] && return 0
    unwritable=
    for folder in build build-*; do
        if [ -d "$folder" ] && [ -n "$(find "$folder" ! -writable -print -quit 2>/dev/null)" ]; then
            unwritable=$folder
            break
        fi
    done
    if [ -n "$unwritable" ]; then
        echo "$unwritable/ is not all writable by $(id -un) (built as root?): as root, run 'chown -R $(id -un): $PWD/$unwritable', then '$command' again." >&2
        exit 1
    fi
}

# The packages, each list named for what needs it; a command requires the lists of what it
# builds and runs.
# The release build: the programs, QtTest, and tembrel-bench with Google Benchmark.
build_packages=(g++ cmake ninja-build pkg-config qt6-base-dev libxcb1-dev libdbus-1-dev libbenchmark-dev)
# What the window needs to open: Qt's Wayland platform plugin (X11's comes with Qt itself).
window_packages=(qt6-wayland)
# The tests' own locales, made by localedef from their sources, and the zones of their
# times of day.
locale_packages=(locales tzdata)
# The loop check (tools/check-workloads.sh): callgrind's counts and objdump's disassembly.
loop_check_packages=(valgrind binutils)
# The Debian packages (debian/, dpkg-buildpackage with debhelper), the checks of what they
# install, hardening-check (devscripts), and man, which shows the manual pages.
package_packages=(dpkg-dev debhelper devscripts lintian desktop-file-utils appstream appstream-util file groff-base man-db)
# The end-to-end tests' desktop (tests/e2e/desktop.py), for the window on Linux and under
# Wine: an X server, its window manager, a session bus and the accessibility bus, the tools
# that drive and read them, pictures and a font.
desktop_packages=(python3 xvfb openbox xdotool wmctrl x11-utils x11-xserver-utils xclip imagemagick
    fonts-dejavu-core dbus-daemon dbus-bin at-spi2-core python3-gi gir1.2-atspi-2.0 python3-xlib)
# The Linux window's scenarios beyond that desktop: with a screen reader, under a Wayland
# compositor with no X server, read over AT-SPI, with the program's clocks made faster
# (libfaketime), and with its buses stopped, their processes and sockets seen by ps and ss.
e2e_window_packages=(orca weston python3-pyatspi libfaketime procps iproute2)
# The window's copy pasted into a spreadsheet (tests/paste/): LibreOffice Calc without its
# graphical front ends, which imports the copy headless.
paste_packages=(libreoffice-calc-nogui)
# A machine kept busy (tests/e2e/under-condition.sh busy): stress-ng's CPU workers, counted
# with pgrep.
busy_machine_packages=(stress-ng procps)
# The Clang builds of the full test matrix: Clang, its linker and its LTO tools.
clang_packages=(clang lld llvm)
# The README's comparison of two builds, which a test runs: Debian's compare.py and the
# statistics it needs; pandas, which reads tembrel-bench's CSV; and strace, which sees what
# tembrel-bench does once its reader has gone.
bench_compare_packages=(libbenchmark-tools python3-scipy python3-pandas strace)
# The Windows builds (tools/windows.sh): Qt for Windows built from Debian's source with
# Debian's host Qt tools, and the program.
windows_qt_packages=(cmake ninja-build qt6-base-dev mingw-w64 dpkg-dev perl xz-utils)
# The installer beside the zip: CPack's NSIS generator runs Debian's makensis.
windows_installer_packages=(nsis)
# Their tests under Wine, the window's on the end-to-end desktop; doctest for the core's;
# wrestool for the programs' resources.
windows_test_packages=(wine64 doctest-dev icoutils)
