#!/usr/bin/env bash
# The documented example of comparing two builds, run as written: its lines, taken from its
# section "Comparing two builds or two machines", run in an empty folder where build/ and
# build-clang/ both hold the tembrel-bench under test, with each benchmark's minimum time
# cut to 0.01 s (the library's BENCHMARK_MIN_TIME) to keep it short; compare.py must then
# compare the three workloads' medians of the two JSON files. The first python3 on the PATH
# is one without Debian's modules (as a pyenv's or a virtual environment's would be): the
# example works whatever python3 a user has first.
#
#   check-compare-example.sh docs/benchmark-programs.md TEMBREL-BENCH
#
# Exit status 77, with the reason, where compare.py (libbenchmark-tools) is not installed
# or the example's processor is not one this test may run on.
set -u -o pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 docs/benchmark-programs.md TEMBREL-BENCH" >&2
    exit 2
fi
readme=$1
bench=$(realpath "$2")

example=$(awk '/^## Comparing two builds or two machines$/ { section = 1; next }
    section && /^## / { exit }
    section && /^```sh$/ { inside = 1; next }
    inside && /^```$/ { exit }
    inside { print }' "$readme")
if [ -z "$example" ]; then
    echo "FAIL: $readme has no sh block under \"## Comparing two builds or two machines\""
    exit 1
fi
echo "$example"
if [ ! -x /usr/share/benchmark/compare.py ]; then
    echo "Skipped: /usr/share/benchmark/compare.py is not installed (apt-get install libbenchmark-tools python3-scipy)"
    exit 77
fi
if ! taskset -c 1 true 2>/dev/null; then
    echo "Skipped: this test may not run on processor 1, where the example pins tembrel-bench"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build/bin" "$work/build-clang/bin"
ln -s "$bench" "$work/build/bin/tembrel-bench"
ln -s "$bench" "$work/build-clang/bin/tembrel-bench"
# A python3 that finds none of Debian's modules (no scipy), first on the PATH.
mkdir "$work/other-python"
printf '#!/bin/sh\nexec /usr/bin/python3 -S "$@"\n' >"$work/other-python/python3"
chmod +x "$work/other-python/python3"
out=$(cd "$work" && PATH=$work/other-python:$PATH BENCHMARK_MIN_TIME=0.01 bash -e -o pipefail -c "$example" 2>&1)
status=$?
out=$(sed 's/\x1b\[[0-9;]*m//g' <<<"$out") # compare.py colours its table
echo "$out"
if [ $status -ne 0 ]; then
    echo "FAIL: the example ended with status $status"
    exit 1
fi
for workload in long short variant; do
    if ! grep -Eq "^workload/${workload}_median +[-+][0-9]+\.[0-9]+ +[-+][0-9]+\.[0-9]+ " <<<"$out"; then
        echo "FAIL: no comparison of workload/${workload}'s medians"
        exit 1
    fi
done
if ! grep -q "^Comparing gcc.json to clang.json$" <<<"$out"; then
    echo "FAIL: compare.py did not compare gcc.json with clang.json"
    exit 1
fi
echo "PASS: the example compared the three workloads' medians"
