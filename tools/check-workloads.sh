#!/usr/bin/env bash
# Checks that the optimised binaries really do the measured work, whichever compiler and
# build mode made them:
#  1. counted by callgrind in tembrel-bench: the integer workloads cost 6 to 6.5
#     instructions per inner iteration (bound test, and two additions each with its
#     overflow test), the Variants workload at most 40;
#  2. read from the disassembly of tembrel-bench and of tembrel, the window whose figures
#     users read: the inner loop of each integer workload is its two additions of 1 (add
#     or inc), each followed by an overflow branch, and its bound test against 32000,
#     nothing else, all in the workload's width (32 bits for Long, 16 for Short); its pass
#     counter steps and is compared in that width too. The Variants inner loop calls
#     VariantAdd, VariantMove and VariantLoopNext themselves, not copies, and nothing else;
#     and where they lie: each of these inner loops, and the fast path of each of those
#     three operations (entry to first return), inside one 64-byte line (code longer
#     than a line, as i686 code is, in as few lines as its length allows);
#  3. one Variants call makes exactly the operation calls that its algorithm gives.
# Loops are found by their back edges (loops.awk), so the layout that a compiler chooses
# does not matter. Read on the code of Debian 12's GCC 12.2 and Clang 14.0, each with and
# without link-time optimisation, and of MinGW-w64 GCC 12 for x86_64 and i686.
#
#   check-workloads.sh path/to/tembrel-bench path/to/tembrel
#       all three checks, the counts on tembrel-bench
#   check-workloads.sh --objdump x86_64-w64-mingw32-objdump FILE.exe...
#       check 2 alone, on each file, read with that objdump: for binaries of another
#       system (Windows PE files, also i686), which callgrind cannot run
set -euo pipefail
usage="usage: check-workloads.sh path/to/tembrel-bench path/to/tembrel
   or: check-workloads.sh --objdump OBJDUMP FILE..."
objdump=
if [ "${1:-}" = --objdump ]; then
    objdump=${2:?$usage}
    shift 2
    [ $# -gt 0 ] || { echo "$usage" >&2; exit 2; }
    binaries=("$@")
else
    [ $# -eq 2 ] || { echo "$usage" >&2; exit 2; }
    bench=$1
    binaries=("$1" "$2")
fi
loops=$(dirname "$0")/loops.awk
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

instructions() { # workload calls -> total instructions of that run
    if ! valgrind --tool=callgrind --callgrind-out-file="$work/count" --error-exitcode=99 \
        "$bench" --workload="$1" --calls="$2" >"$work/out" 2>"$work/log"; then
        echo "FAIL: $bench --workload=$1 --calls=$2 did not run under callgrind:" >&2
        cat "$work/log" >&2
        return 1
    fi
    if [ "$(grep -c ' seconds$' "$work/out")" -ne "$2" ]; then
        echo "FAIL: $bench --workload=$1 --calls=$2 did not report $2 calls" >&2
        return 1
    fi
    sed -n 's/.*Collected : \([0-9][0-9]*\).*/\1/p' "$work/log" | grep . || {
        echo "FAIL: callgrind reported no instruction count" >&2
        return 1
    }
}

per_addition() { # workload -> instructions per inner iteration, from 0 and 2 calls
    local none two
    none=$(instructions "$1" 0) && two=$(instructions "$1" 2) || return 1
    awk -v a="$none" -v b="$two" 'BEGIN { printf "%.3f", (b - a) / 12800000 }'
}

if [ -z "$objdump" ]; then
    for workload in long short variant; do
        figure=$(per_addition "$workload") || exit 1
        echo "$workload: $figure instructions per inner iteration"
        # Integer loops: a bound test and two overflow-tested additions, nothing more.
        # Variants: the constant 1, VariantAdd, VariantMove and VariantLoopNext with their
        # dispatch, at most 40; the per-pass work adds about 0.005 spread over the iterations.
        if [ "$workload" = variant ]; then low=30; high=40.01; else low=6.0; high=6.5; fi
        if ! awk -v f="$figure" -v low="$low" -v high="$high" 'BEGIN { exit !(f >= low && f <= high) }'; then
            echo "FAIL: $workload workload is outside $low to $high instructions per inner iteration"
            failed=1
        fi
    done
fi

# One function of a disassembly, without its split-off cold part; and the heading of the
# function after it, where its last instruction ends.
function_body() { # disassembly name -> its instructions
    awk -v name="$2" 'index($0, "<" name "(") && /^[0-9a-f]+ </ && !/\[clone/ { inside = 1; next }
        inside && /^$/ { ended = 1; next } ended { if (/^[0-9a-f]+ </) print; exit } inside' "$1"
}

# One function's loops, judged by loops.awk.
check_loops() { # binary function workload awk-options...
    local binary=$1 name=$2 workload=$3 result
    shift 3
    function_body "$work/$binary.s" "$name" >"$work/function.s"
    result=$(awk "$@" -f "$loops" "$work/function.s")
    case $result in
    ok*) echo "$workload, $binary: ${result#ok }" ;;
    *)
        echo "FAIL: $workload in $binary, $name: ${result#FAIL }"
        failed=1
        ;;
    esac
}

for binary in "${binaries[@]}"; do
    label=$(basename "$binary")
    "${objdump:-objdump}" -d --no-show-raw-insn -C "$binary" >"$work/$label.s"
    check_loops "$label" RunLongWorkload long -v check=integer -v width=32
    check_loops "$label" RunShortWorkload short -v check=integer -v width=16
    check_loops "$label" RunVariantWorkload variant -v check=variant
    for operation in VariantAdd VariantMove VariantLoopNext; do
        check_loops "$label" "$operation" "$operation" -v check=hotpath
    done
done
[ -z "$objdump" ] || exit "$failed"

# Calls of each operation made by one Variants call; a clone of an operation keeps its
# clone's name and so differs from the table.
valgrind --tool=callgrind --compress-strings=no --compress-pos=no --callgrind-out-file="$work/calls" \
    --error-exitcode=99 "$bench" --workload=variant --calls=1 >/dev/null 2>"$work/log" || {
    echo "FAIL: the Variants call did not run under callgrind:"
    cat "$work/log"
    exit 1
}
awk '
    /^fn=/ { caller = substr($0, 4) }
    /^cfn=/ {
        callee = substr($0, 5); clone = ""
        if (match(callee, /\[clone [^]]*\]/)) clone = " " substr(callee, RSTART, RLENGTH)
        sub(/[[(].*/, "", callee); callee = callee clone
    }
    /^calls=/ && caller ~ /^RunVariantWorkload\(/ { split(substr($0, 7), n, " "); count[callee] += n[1] }
    END { for (name in count) print name, count[name] }' "$work/calls" | sort >"$work/counted"
cat >"$work/expected" <<'TABLE'
VariantAdd 6400000
VariantEqual 200
VariantLoopNext 6400200
VariantLoopStart 201
VariantMove 6400200
VariantRemainder 200
VariantToText 20
TABLE
grep '^Variant' "$work/counted" | grep -v '^VariantRelease' >"$work/operations" || true
if diff -u "$work/expected" "$work/operations"; then
    echo "variant: operation calls match: $(tr '\n' ' ' <"$work/operations")"
else
    echo "FAIL: the Variants workload's operation calls differ from its table"
    failed=1
fi

exit "$failed"
