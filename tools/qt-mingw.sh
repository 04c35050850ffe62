#!/usr/bin/env bash
# Qt 6 for Windows, built from Debian's own qt6-base source with Debian's MinGW-w64 compiler,
# once, into a cache outside the build tree; prints the Qt prefix.
#
#   tools/qt-mingw.sh TARGET          TARGET: x86_64-w64-mingw32 or i686-w64-mingw32
#
# The cache folder is $TEMBREL_CACHE, or ~/.cache/tembrel. A prefix there is named after
# what it was built from: Qt's Debian version, the target, and a digest of the configure
# options below and of the cross toolchain (cmake/toolchains/, the program's own); while
# that name holds it is reused, and a change of any of them builds a new one. A build is
# made in a folder of its own and renamed to its final name only once it is installed
# whole, so a build that stopped half-way is never taken for a done one.
#
# The source comes from Debian's archive through a private apt configuration (its own
# deb-src list, made from the system's sources, and its own package lists): the system's
# apt sources stay as they are. The build uses Debian's host Qt tools (moc, rcc, uic) of the
# same version. It needs the packages that tools/packages.sh lists as windows_qt_packages.
#
# CMAKE_BUILD_PARALLEL_LEVEL limits the jobs (all cores otherwise).
set -euo pipefail

target=${1:?usage: tools/qt-mingw.sh x86_64-w64-mingw32|i686-w64-mingw32}
case $target in
    x86_64-w64-mingw32 | i686-w64-mingw32) ;;
    *) echo "tools/qt-mingw.sh: unknown target $target" >&2; exit 2 ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
cache=${TEMBREL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tembrel}
version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)

# What the program needs of Qt: Core, Gui and Widgets, the Windows platform and style
# plugins, and the ICO reader for the window's icon. Everything is taken from Qt's own
# bundled copies (no pkg-config, so that no Linux library is picked up). Tablet events are
# off because Debian's source leaves out the library they need, and DirectWrite 3 because
# this Qt links its font database only together with Direct2D.
options=(
    -DBUILD_SHARED_LIBS=ON -DCMAKE_BUILD_TYPE=Release
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_pkg_config=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF
    -DFEATURE_system_doubleconversion=OFF
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF
    -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF
    -DFEATURE_testlib=OFF -DFEATURE_tabletevent=OFF -DFEATURE_directwrite3=OFF
)
toolchain=("$here/../cmake/toolchains/$target.cmake" "$here/../cmake/toolchains/mingw-w64.cmake")
digest=$( { printf '%s\n' "$version" "$target" "${options[@]}"; cat "${toolchain[@]}"; } | sha256sum | cut -c1-12)
prefix=$cache/qt6-$version-$target-$digest
# One build at a time for a target: a second run waits, then takes the first one's.
mkdir -p "$cache"
exec 9>"$cache/qt6-$target.lock"
flock 9
if [ -f "$prefix/lib/cmake/Qt6/Qt6Config.cmake" ]; then
    echo "$prefix"
    exit 0
fi

work=$(mktemp -d "$cache/.qt6-$target-XXXXXX")
trap 'rm -rf "$work"' EXIT
log=$work/build.log
say() { echo "qt-mingw: $*" >&2; }
fail() {
    cp "$log" "$cache/qt6-$target-failed.log"
    say "$1; its log is $cache/qt6-$target-failed.log, whose errors are:"
    grep -E -m 20 -A 3 'error|Error|FAILED' "$log" >&2 || tail -n 30 "$log" >&2
    exit 1
}

say "building Qt $version for $target into $prefix (once; several minutes)"
apt_config=(-o Dir::Etc::sourcelist=/dev/null -o "Dir::Etc::sourceparts=$work/apt/sources.list.d"
            -o "Dir::State::Lists=$work/apt/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=)
mkdir -p "$work/apt/sources.list.d" "$work/apt/lists/partial" "$work/source"
# The system's own Debian sources, as source lists.
for sources in /etc/apt/sources.list.d/*.sources; do
    [ -f "$sources" ] && sed 's/^Types:.*/Types: deb-src/' "$sources" >"$work/apt/sources.list.d/$(basename "$sources")"
done
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] && sed -n 's/^deb \(.*\)/deb-src \1/p' "$list" >>"$work/apt/sources.list.d/system-src.list"
done
apt-get "${apt_config[@]}" update >"$log" 2>&1 || fail "the source lists cannot be fetched"
(cd "$work/source" && apt-get "${apt_config[@]}" source --download-only "qt6-base=$version") >>"$log" 2>&1 \
    || fail "the source of qt6-base $version cannot be fetched"
dpkg-source --no-check -x "$work"/source/qt6-base_*.dsc "$work/qtbase" >>"$log" 2>&1 \
    || fail "the source of qt6-base cannot be unpacked"

# The program's own cross toolchain: the same compilers and search roots for Qt as for it.
cmake -S "$work/qtbase" -B "$work/build" -G Ninja --toolchain "${toolchain[0]}" \
    -DCMAKE_INSTALL_PREFIX="$work/prefix" "${options[@]}" >>"$log" 2>&1 \
    || fail "Qt's configure step failed"
cmake --build "$work/build" >>"$log" 2>&1 || fail "Qt's build failed"
cmake --install "$work/build" >>"$log" 2>&1 || fail "Qt's installation failed"
# What a folder that ships Qt's DLLs must carry beside them: Qt's licences, and Debian's
# record of the licences of everything in the source, bundled libraries included.
mkdir -p "$work/prefix/licenses/qtbase"
cp "$work/qtbase/debian/copyright" "$work"/qtbase/LICENSES/{LGPL-3.0-only,GPL-3.0-only,GPL-2.0-only}.txt \
    "$work/prefix/licenses/qtbase/"
# Qt's own files record where they were installed: the prefix is moved with them.
rm -rf "$prefix"
mv "$work/prefix" "$prefix"
say "Qt for $target is in $prefix"
echo "$prefix"
