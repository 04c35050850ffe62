#!/usr/bin/env bash
# Builds the program and opens its window.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/packages.sh
require_packages "${build_packages[@]}"
cmake --preset release >/dev/null
cmake --build --preset release --target tembrel
exec build/bin/tembrel
