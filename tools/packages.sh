# Sourced by the README's commands: makes sure the Debian packages they need are there.
# As root it installs what is missing; otherwise it prints the one line to run and stops.

require_packages() {
    local missing=()
    local package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
            || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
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
}

build_packages=(g++ cmake ninja-build qt6-base-dev libbenchmark-dev)
# The .deb and the checks of what it installs.
package_packages=(dpkg-dev lintian desktop-file-utils appstream file groff-base)
# The Windows builds (tools/windows.sh): Qt for Windows built from Debian's source with
# Debian's host Qt tools, and the program; then their tests under Wine, in an X server.
windows_qt_packages=(cmake ninja-build qt6-base-dev mingw-w64 dpkg-dev perl xz-utils)
windows_test_packages=(wine64 doctest-dev xvfb openbox xdotool wmctrl x11-utils imagemagick fonts-dejavu-core)
