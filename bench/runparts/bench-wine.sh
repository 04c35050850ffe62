#!/usr/bin/env bash
# Where a run's time goes under Wine: tembrel-run-parts.exe, beside the programs and DLLs of
# a build's zip, in a fresh Wine prefix on an X server of its own with openbox, several
# rounds; given several builds, they take turns in every round. Prints each round's table,
# then for each build the medians of the rounds' medians.
#
#   bench/runparts/bench-wine.sh [--rounds N] BUILD_DIR [BUILD_DIR...]
#
# Each BUILD_DIR is a win64 build made by tools/windows.sh: its tembrel-VERSION-win64.zip and
# bin/tembrel-run-parts.exe.
set -euo pipefail
rounds=6
if [ "${1:-}" = --rounds ]; then
    rounds=${2:?}
    shift 2
fi
if [ $# -eq 0 ]; then
    echo "usage: $0 [--rounds N] BUILD_DIR [BUILD_DIR...]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
unset DISPLAY WAYLAND_DISPLAY
tmp=$(mktemp -d)
export WINEPREFIX="$tmp/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
desktop_pid=
trap 'kill $desktop_pid 2>/dev/null; "$wineserver" -k 2>/dev/null; rm -rf "$tmp"' EXIT

# shellcheck source=../../tests/e2e/desktop.sh
. "$here/../../tests/e2e/desktop.sh"
# shellcheck source=../../tests/windows/e2e/wine-prefix.sh
. "$here/../../tests/windows/e2e/wine-prefix.sh"
start_desktop "$tmp" "$tmp" || { echo "$desktop_error" >&2; exit 1; }
make_wine_prefix >"$tmp/wineboot.log" 2>&1 || { cat "$tmp/wineboot.log" >&2; exit 1; }

builds=()
for build in "$@"; do
    folder=$tmp/build${#builds[@]}
    zips=("$(cd "$build" && pwd)"/tembrel-*-win64.zip)
    top=$(basename "${zips[0]}" .zip)
    mkdir "$folder"
    (cd "$folder" && cmake -E tar xf "${zips[0]}")
    cp "$build/bin/tembrel-run-parts.exe" "$folder/$top/"
    builds+=("$folder/$top")
done

for ((round = 1; round <= rounds; round++)); do
    for index in "${!builds[@]}"; do
        echo "== round $round: ${*:index+1:1}"
        DISPLAY=":$disp" timeout 300 "$wine64" "${builds[index]}/tembrel-run-parts.exe" | tr -d '\r' |
            tee -a "$tmp/tables-$index"
    done
done

for index in "${!builds[@]}"; do
    echo
    echo "== medians over $rounds rounds: ${*:index+1:1}"
    head -n 2 "$tmp/tables-$index"
    awk '$1 ~ /^(Long|Short|Variants)$/ {
             test = $1; tests[test] = 1; n[test]++
             for (column = 2; column <= NF; column++) values[test, column, n[test]] = $column
             columns = NF
         }
         function median(test, column,   i, j, v, count, t) {
             count = n[test]
             for (i = 1; i <= count; i++) v[i] = values[test, column, i]
             for (i = 1; i <= count; i++) for (j = i + 1; j <= count; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
             return count % 2 ? v[(count + 1) / 2] : (v[count / 2] + v[count / 2 + 1]) / 2
         }
         END {
             split("Long Short Variants", order)
             for (k = 1; k <= 3; k++) {
                 test = order[k]
                 if (!(test in tests)) continue
                 printf "%-9s", test
                 for (column = 2; column <= columns; column++) printf " %10.2f", median(test, column)
                 printf "\n"
             }
         }' "$tmp/tables-$index"
done
