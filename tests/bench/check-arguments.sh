#!/usr/bin/env bash
# tembrel-bench on arguments that are not one of its two forms: exit status 2, the usage of
# its calls form (or the benchmark library's complaint) on standard error, and no call run;
# and the calls form's edge that is still one, zero calls.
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

# arguments | exit status | first line of standard error ("" for none)
rows=(
    "--workload=bogus --calls=1|2|$usage"
    "--workload=long --calls=-1|2|$usage"
    "--workload=long --calls=x|2|$usage"
    "--workload=long --calls=|2|$usage"
    "--workload=long --calls=2x|2|$usage"
    "--workload=long --calls=99999999999999999999|2|$usage"
    "--workload=long|2|$usage"
    "--calls=1|2|$usage"
    "--micros|2|$usage"
    "--workload=short --calls=0 --bogus|2|$usage"
    "--bogus|2|tembrel-bench: error: unrecognized command-line flag: --bogus"
    "--workload=variant --calls=0 --micros|0|"
)

for row in "${rows[@]}"; do
    IFS='|' read -r arguments status message <<<"$row"
    read -r -a words <<<"$arguments"
    # Run under its installed name, which the benchmark library puts in front of its errors.
    out=$( (exec -a tembrel-bench "$bench" "${words[@]}") 2>"$stderr")
    got=$?
    err=$(head -n 1 "$stderr")
    if [ "$got" = "$status" ] && [ "$err" = "$message" ] && [ -z "$out" ]; then
        echo "ok - $arguments"
    else
        echo "not ok - $arguments (exit status $got, stderr \"$err\", stdout \"$out\")"
        failed=1
    fi
done
exit $failed
