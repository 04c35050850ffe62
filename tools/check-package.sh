#!/usr/bin/env bash
# Makes the .deb with CPack and checks it: its dependencies come from dpkg-shlibdeps, and
# lintian finds no error and no warning in it.
#
#   check-package.sh          in build/, the release build, made or brought up to date
#   check-package.sh BUILD    in the build tree BUILD as it is (CTest's test "package")
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
require_packages "${build_packages[@]}" "${package_packages[@]}"
if [ $# -gt 0 ]; then
    build=$1
else
    build=build
    [ -f "$build/CMakeCache.txt" ] || cmake --preset release >/dev/null
    cmake --build "$build"
fi
deb=$(cd "$build" && cpack -G DEB | sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p')
[ -f "$deb" ] || { echo "cpack made no package" >&2; exit 1; }
echo "Package: $deb"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' \
    || { echo "the package does not depend on the Qt libraries that its programs link" >&2; exit 1; }
lintian --fail-on error,warning "$deb" 2> >(grep -v 'running with root privileges' >&2)
echo "lintian: no error, no warning"
