#!/usr/bin/env bash
# Builds the Debian source package (debian/) in a scratch folder, as a distribution builds
# it, from the files git tracks in this checkout as they are now, and checks what it made:
#  - lintian, pedantic, finds nothing in the source package or in either binary package
#    (debian/source/lintian-overrides gives the one field that cannot be true, and why);
#  - hardening-check passes on both programs: PIE, stack protector, fortify, full RELRO
#    with BIND_NOW, all from dpkg-buildflags. Debian 12's dpkg-buildflags does not give
#    control-flow protection (-fcf-protection, an endbr64 at every function's entry), so
#    that is not asked for (stack clash protection, also not given, is only reported);
#  - the loop check (tools/check-workloads.sh) passes on the package's programs, before
#    dh_strip took their symbols: the distribution's flags leave the measured loops as
#    they are in the release build;
#  - tembrel depends on Qt's Widgets, and tembrel-bench on no Qt package at all.
#
#   check-package.sh          (CTest's test "package")
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
install_missing_packages "${build_packages[@]}" "${package_packages[@]}" "${loop_check_packages[@]}"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tembrel-package.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
[ -d debian ] || { echo "FAIL: no debian/ folder: nothing to build a source package from" >&2; exit 1; }
version=$(dpkg-parsechangelog -S Version)
source=$scratch/tembrel-$version
mkdir "$source"
git ls-files -z | tar -c --null -T - | tar -x -C "$source"
echo "Building the source and binary packages in $scratch (its log: $scratch/build.log)"
(cd "$source" && DEB_BUILD_OPTIONS=parallel=8 dpkg-buildpackage -us -uc) >"$scratch/build.log" 2>&1 \
    || { tail -n 15 "$scratch/build.log" | cut -c1-300 >&2; echo "FAIL: dpkg-buildpackage" >&2; exit 1; }
arch=$(dpkg-architecture -q DEB_HOST_ARCH)

lintian --pedantic --fail-on error,warning,info,pedantic "$scratch/tembrel_$version.dsc" "$scratch"/tembrel{,-bench}_"${version}_$arch.deb" 2> >(grep -v 'running with root privileges' >&2)
echo "lintian --pedantic: nothing in the source package, tembrel or tembrel-bench"

for package in tembrel tembrel-bench; do
    dpkg-deb -x "$scratch/${package}_${version}_$arch.deb" "$scratch/installed-$package"
    hardening-check --nocfprotection "$scratch/installed-$package/usr/bin/$package"
done

bash tools/check-workloads.sh "$source/debian/tmp/usr/bin/tembrel-bench" "$source/debian/tmp/usr/bin/tembrel"

depends() { dpkg-deb -f "$scratch/${1}_${version}_$arch.deb" Depends; }
depends tembrel | grep -q 'libqt6widgets6' \
    || { echo "FAIL: tembrel does not depend on the Qt libraries that it links" >&2; exit 1; }
if depends tembrel-bench | grep -i 'qt'; then
    echo "FAIL: tembrel-bench depends on Qt: $(depends tembrel-bench)" >&2
    exit 1
fi
echo "tembrel-bench depends on: $(depends tembrel-bench)"
