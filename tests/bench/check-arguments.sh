#!/usr/bin/env bash
# tembrel-bench on arguments that are not one of its forms, and on a standard output that
# cannot be written: exit status 2 for arguments it refuses, with a one-line reason that
# names the wrong argument (then, for its calls form, the usage), and no call run; a filter
# too long for the benchmark library's regular expressions (in an argument or in its
# variable BENCHMARK_FILTER) refused before the library sees it; status 1
# with a one-line reason when its output is lost. And what is no error: --help and
# --version, whatever else is given; zero calls, also with standard output closed.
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

# The calls form's usage: its first line and its last; and the last of both forms' usage.
usage='usage: tembrel-bench --workload=long|short|variant --calls=N [--micros]'
usage_end='   or: tembrel-bench --version'
forms_end='         (ratio/NAME): the median time of each and of workload / floor'
count='a count from 0 to 2147483647'
full="tembrel-bench: error: the standard output could not be written: No space left on device"
# Filters of a length the library's regular expressions can take, and beyond: a filter
# that matches nothing is the library's to report, one too long is refused before it.
filter_1000=nomatch$(printf 'x%.0s' {1..993})
filter_1001=${filter_1000}x
filter_20000=$(printf 'a%.0s' {1..20000})
too_long="expected a filter of at most 1000 characters, not"

# arguments | standard output: pipe (read back), full (/dev/full) or closed | exit status |
# first line of standard error ("" for none) | the rest of standard error: "usage" (the
# calls form's usage), "forms" (the usage of both forms) or "" (nothing more) | standard
# output read back from the pipe: "" (empty), "version" (one line, the program and its
# version) or "usage" (the help)
rows=(
    "--workload=bogus --calls=1|pipe|2|tembrel-bench: error: --workload=bogus: expected long|short|variant|usage|"
    "--workload=LONG --calls=1|pipe|2|tembrel-bench: error: --workload=LONG: expected long|short|variant|usage|"
    "--workload= --calls=1|pipe|2|tembrel-bench: error: --workload=: expected long|short|variant|usage|"
    "--workload --calls=1|pipe|2|tembrel-bench: error: --workload: expected long|short|variant|usage|"
    "--workload=long --calls=-1|pipe|2|tembrel-bench: error: --calls=-1: expected $count|usage|"
    "--workload=long --calls=x|pipe|2|tembrel-bench: error: --calls=x: expected $count|usage|"
    "--workload=long --calls=|pipe|2|tembrel-bench: error: --calls=: expected $count|usage|"
    "--workload=long --calls|pipe|2|tembrel-bench: error: --calls: expected $count|usage|"
    "--workload=long --calls=2x|pipe|2|tembrel-bench: error: --calls=2x: expected $count|usage|"
    "--workload=long --calls=+2|pipe|2|tembrel-bench: error: --calls=+2: expected $count|usage|"
    "--workload=long --calls=2147483648|pipe|2|tembrel-bench: error: --calls=2147483648: expected $count|usage|"
    "--workload=long --calls=99999999999999999999|pipe|2|tembrel-bench: error: --calls=99999999999999999999: expected $count|usage|"
    "--workload=long|pipe|2|tembrel-bench: error: --calls=N is missing|usage|"
    "--calls=1|pipe|2|tembrel-bench: error: --workload=long|short|variant is missing|usage|"
    "--micros|pipe|2|tembrel-bench: error: --workload=long|short|variant is missing|usage|"
    "--format=json|pipe|2|tembrel-bench: error: --workload=long|short|variant is missing|usage|"
    "--warmup=3 --workload=short|pipe|2|tembrel-bench: error: --calls=N is missing|usage|"
    "--workload=short --calls=0 --bogus|pipe|2|tembrel-bench: error: unrecognized command-line flag: --bogus|usage|"
    "--workload=short --calls=1 --formats=json|pipe|2|tembrel-bench: error: unrecognized command-line flag: --formats=json|usage|"
    "--workload=short --calls=1 --format=xml|pipe|2|tembrel-bench: error: --format=xml: expected text|csv|json|usage|"
    "--workload=short --calls=1 --format=JSON|pipe|2|tembrel-bench: error: --format=JSON: expected text|csv|json|usage|"
    "--workload=short --calls=1 --format=|pipe|2|tembrel-bench: error: --format=: expected text|csv|json|usage|"
    "--workload=short --calls=1 --format|pipe|2|tembrel-bench: error: --format: expected text|csv|json|usage|"
    "--workload=short --calls=1 --warmup=-1|pipe|2|tembrel-bench: error: --warmup=-1: expected $count|usage|"
    "--workload=short --calls=1 --warmup=two|pipe|2|tembrel-bench: error: --warmup=two: expected $count|usage|"
    "--workload=short --calls=1 --warmup=|pipe|2|tembrel-bench: error: --warmup=: expected $count|usage|"
    "--workload=short --calls=1 --warmup|pipe|2|tembrel-bench: error: --warmup: expected $count|usage|"
    "--workload=short --calls=1 --warmup=2147483648|pipe|2|tembrel-bench: error: --warmup=2147483648: expected $count|usage|"
    "--bogus|pipe|2|tembrel-bench: error: unrecognized command-line flag: --bogus|forms|"
    "--benchmark_bogus=1|pipe|2|tembrel-bench: error: unrecognized command-line flag: --benchmark_bogus=1|forms|"
    "extra|pipe|2|tembrel-bench: error: unrecognized command-line flag: extra|forms|"
    "--benchmark_filter=nomatch|pipe|2|Failed to match any benchmarks against regex: nomatch||"
    "--benchmark_filter=[|pipe|2|Could not compile benchmark re: Unexpected character within '[...]' in regular expression||"
    "--benchmark_filter=$filter_1000|pipe|2|Failed to match any benchmarks against regex: $filter_1000||"
    "--benchmark_filter=$filter_1001|pipe|2|tembrel-bench: error: --benchmark_filter=: $too_long 1001||"
    "--benchmark_filter=$filter_20000|pipe|2|tembrel-bench: error: --benchmark_filter=: $too_long 20000||"
    "--benchmark_filter=floor --benchmark_filter=$filter_20000 --benchmark_list_tests=true|pipe|2|tembrel-bench: error: --benchmark_filter=: $too_long 20000||"
    "BENCHMARK_FILTER=$filter_20000 --benchmark_list_tests=true|pipe|2|tembrel-bench: error: BENCHMARK_FILTER: $too_long 20000||"
    "BENCHMARK_FILTER=$filter_20000 --benchmark_filter=nomatch|pipe|2|Failed to match any benchmarks against regex: nomatch||"
    "--benchmark_format=bogus|pipe|2|tembrel-bench: error: --benchmark_format=bogus: expected console|json|csv||"
    "--benchmark_out_format=xml|pipe|2|tembrel-bench: error: --benchmark_out_format=xml: expected console|json|csv||"
    "--benchmark_color=|pipe|2|tembrel-bench: error: --benchmark_color=: expected auto|true|false||"
    "--benchmark_time_unit=min|pipe|2|tembrel-bench: error: --benchmark_time_unit=min: expected ns|us|ms|s||"
    "--benchmark_repetitions=-1|pipe|2|tembrel-bench: error: --benchmark_repetitions=-1: expected a count of 1 or more||"
    "--benchmark_repetitions=0|pipe|2|tembrel-bench: error: --benchmark_repetitions=0: expected a count of 1 or more||"
    "--workload=long --calls=3|full|1|$full||"
    "--workload=long --calls=2 --format=json|full|1|$full||"
    "--workload=long --calls=3|closed|1|tembrel-bench: error: the standard output could not be written: Bad file descriptor||"
    "--help|full|1|$full||"
    "--version|full|1|$full||"
    "--benchmark_list_tests=true --benchmark_filter=floor/long|full|1|$full||"
    # The library flushes its report as it goes: the loss is seen before the end, its
    # reason gone by then.
    "--benchmark_format=json --benchmark_filter=floor/short --benchmark_min_time=0.001|full|1|tembrel-bench: error: the standard output could not be written||"
    "--workload=variant --calls=0 --micros|pipe|0|||"
    "--workload=variant --calls=0|closed|0|||"
    "--version|pipe|0|||version"
    "--workload=bogus --version|pipe|0|||version"
    "--help|pipe|0|||usage"
    "--workload=long --calls=x --help|pipe|0|||usage"
    "--bogus --help|pipe|0|||usage"
)

# Run under its installed name, which the benchmark library puts in front of its errors;
# leading words NAME=value go into its environment.
run() {
    (
        while [[ ${1-} =~ ^[A-Z_]+= ]]; do
            export "$1"
            shift
        done
        exec -a tembrel-bench "$bench" "$@"
    )
}

# Standard output as the row expects it: empty, the version line or the help.
stdout_is() { # kind text
    case $1 in
        "") [ -z "$2" ] ;;
        version) [[ $2 =~ ^tembrel-bench\ [0-9]+\.[0-9]+(\.[0-9]+)*$ ]] ;;
        usage) [ "${2%%$'\n'*}" = "$usage" ] ;;
        *) return 1 ;;
    esac
}

for row in "${rows[@]}"; do
    # The message may hold "|": the two columns after it are the last two.
    IFS='|' read -r arguments output status rest <<<"$row"
    out_kind=${rest##*|}
    rest=${rest%|*}
    after=${rest##*|}
    message=${rest%|*}
    read -r -a words <<<"$arguments"
    out=
    case $output in
        pipe) out=$(run "${words[@]}" 2>"$stderr") ;;
        full) run "${words[@]}" >/dev/full 2>"$stderr" ;;
        closed) run "${words[@]}" >&- 2>"$stderr" ;;
    esac
    got=$?
    err=$(head -n 1 "$stderr")
    more=$(tail -n +2 "$stderr")
    case $after in
        usage) [ "${more%%$'\n'*}" = "$usage" ] && [ "${more##*$'\n'}" = "$usage_end" ] ;;
        forms) [ "${more%%$'\n'*}" = "$usage" ] && [ "${more##*$'\n'}" = "$forms_end" ] ;;
        *) [ -z "$more" ] ;;
    esac
    after_ok=$?
    if [ "$got" = "$status" ] && [ "$err" = "$message" ] && [ $after_ok -eq 0 ] && stdout_is "$out_kind" "$out"; then
        echo "ok - ${arguments:0:100} ($output)"
    else
        echo "not ok - ${arguments:0:100} ($output: exit status $got, stderr \"${err:0:200}\" then \"${more%%$'\n'*}\", stdout \"${out%%$'\n'*}\")"
        failed=1
    fi
done
exit $failed
