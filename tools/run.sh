#!/usr/bin/env bash
# Builds the program and opens its window. It builds what `cmake --install build` installs
# too (tembrel-bench, the menu entry, icons and manual pages), so that the README's install
# steps and its tembrel-bench lines work after this command as after the test command.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
require_packages "${build_packages[@]}" "${window_packages[@]}"
cmake --preset release >/dev/null
cmake --build --preset release --target tembrel tembrel-bench desktop-files
exec build/bin/tembrel
