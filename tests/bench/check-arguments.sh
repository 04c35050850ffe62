#!/usr/bin/env bash
# tembrel-bench on arguments that are not one of its two forms, and on a standard output
# that cannot be written: exit status 2 for arguments it refuses, with the usage of its calls
# form or a one-line reason on standard error, and no call run; status 1 with a one-line
# reason when its output is lost. And the edges that are still no error: zero calls, also
# with standard output closed.
#
#   check-arguments.sh TEMBREL-BENCH
#
# Prints "ok - ..." or "not ok - ... (details)" per row; exits non-zero when one failed.
set -u -o pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 TEMBREL-BENCH" >&2
    exit 2
fi
bench=$1
failed=0
stderr=$(mktemp)
trap 'rm -f "$stderr"' EXIT

usage='usage: tembrel-bench --workload=long|short|variant --calls=N [--micros]'

# arguments | standard output: pipe (read back, must stay empty), full (/dev/full) or
# closed | exit status | first line of standard error ("" for none)
full="tembrel-bench: error: the standard output could not be written: No space left on device"
rows=(
    "--workload=bogus --calls=1|pipe|2|$usage"
    "--workload=long --calls=-1|pipe|2|$usage"
    "--workload=long --calls=x|pipe|2|$usage"
    "--workload=long --calls=|pipe|2|$usage"
    "--workload=long --calls=2x|pipe|2|$usage"
    "--workload=long --calls=99999999999999999999|pipe|2|$usage"
    "--workload=long|pipe|2|$usage"
    "--calls=1|pipe|2|$usage"
    "--micros|pipe|2|$usage"
    "--workload=short --calls=0 --bogus|pipe|2|$usage"
    "--bogus|pipe|2|tembrel-bench: error: unrecognized command-line flag: --bogus"
    "--benchmark_filter=nomatch|pipe|2|Failed to match any benchmarks against regex: nomatch"
    "--benchmark_filter=[|pipe|2|Could not compile benchmark re: Unexpected character within '[...]' in regular expression"
    "--benchmark_format=bogus|pipe|2|tembrel-bench: error: --benchmark_format=bogus: expected console|json|csv"
    "--benchmark_out_format=xml|pipe|2|tembrel-bench: error: --benchmark_out_format=xml: expected console|json|csv"
    "--benchmark_color=|pipe|2|tembrel-bench: error: --benchmark_color=: expected auto|true|false"
    "--benchmark_time_unit=min|pipe|2|tembrel-bench: error: --benchmark_time_unit=min: expected ns|us|ms|s"
    "--benchmark_repetitions=-1|pipe|2|tembrel-bench: error: --benchmark_repetitions=-1: expected a count of 1 or more"
    "--benchmark_repetitions=0|pipe|2|tembrel-bench: error: --benchmark_repetitions=0: expected a count of 1 or more"
    "--workload=long --calls=3|full|1|$full"
    "--workload=long --calls=3|closed|1|tembrel-bench: error: the standard output could not be written: Bad file descriptor"
    "--help|full|1|$full"
    "--benchmark_list_tests=true --benchmark_filter=floor/long|full|1|$full"
    # The library flushes its report as it goes: the loss is seen before the end, its
    # reason gone by then.
    "--benchmark_format=json --benchmark_filter=floor/short --benchmark_min_time=0.001|full|1|tembrel-bench: error: the standard output could not be written"
    "--workload=variant --calls=0 --micros|pipe|0|"
    "--workload=variant --calls=0|closed|0|"
)

# Run under its installed name, which the benchmark library puts in front of its errors.
run() {
    (exec -a tembrel-bench "$bench" "$@")
}

for row in "${rows[@]}"; do
    IFS='|' read -r arguments output status message <<<"$row"
    read -r -a words <<<"$arguments"
    out=
    case $output in
        pipe) out=$(run "${words[@]}" 2>"$stderr") ;;
        full) run "${words[@]}" >/dev/full 2>"$stderr" ;;
        closed) run "${words[@]}" >&- 2>"$stderr" ;;
    esac
    got=$?
    err=$(head -n 1 "$stderr")
    if [ "$got" = "$status" ] && [ "$err" = "$message" ] && [ -z "$out" ]; then
        echo "ok - $arguments ($output)"
    else
        echo "not ok - $arguments ($output: exit status $got, stderr \"$err\", stdout \"${out%%$'\n'*}\")"
        failed=1
    fi
done
exit $failed
