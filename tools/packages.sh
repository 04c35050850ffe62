# Sourced by the README's commands, from the checkout's top folder: makes sure the Debian
# packages they need are there. As root it installs what is missing; otherwise it prints
# the one line to run and stops. Then it makes sure that the build can be made by whoever
# runs it: root installs packages into a user's checkout but builds nothing there (the
# build folders would then be root's, and the user's next build would fail), and a build
# folder that the user cannot write is named with its fix before CMake fails on it.

require_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$package")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        if [ "$(id -u)" -eq 0 ]; then
            echo "Installing missing Debian packages: ${missing[*]}"
            export DEBIAN_FRONTEND=noninteractive
            apt-get update -qq
            apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
        else
            echo "Missing Debian packages. Run as root:"
            echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
            exit 1
        fi
    fi
    require_buildable_checkout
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

build_packages=(g++ cmake ninja-build pkg-config qt6-base-dev libxcb1-dev libbenchmark-dev)
# What the window needs to open: Qt's Wayland platform plugin (X11's comes with Qt itself).
window_packages=(qt6-wayland)
# The .deb and the checks of what it installs.
package_packages=(dpkg-dev lintian desktop-file-utils appstream file groff-base)
# The Windows builds (tools/windows.sh): Qt for Windows built from Debian's source with
# Debian's host Qt tools, and the program; then their tests under Wine, in an X server.
windows_qt_packages=(cmake ninja-build qt6-base-dev mingw-w64 dpkg-dev perl xz-utils)
# The installer beside the zip: CPack's NSIS generator runs Debian's makensis.
windows_installer_packages=(nsis)
windows_test_packages=(wine64 doctest-dev python3 xvfb openbox xdotool wmctrl x11-utils imagemagick fonts-dejavu-core icoutils)
