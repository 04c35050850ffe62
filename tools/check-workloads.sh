#!/usr/bin/env bash
# Checks that the optimised binary really does the measured work:
#  1. the integer workloads cost 6 to 6.5 instructions per addition (bound test, and two
#     additions each with its overflow test), and the Variants workload at most 40,
#     counted by callgrind;
#  2. the Short Integer workload adds in 16-bit instructions, each followed by an
#     overflow branch;
#  3. one Variants call makes exactly the operation calls that its algorithm gives.
# Usage: check-workloads.sh path/to/tembrel-bench
set -euo pipefail
bench=${1:?usage: check-workloads.sh path/to/tembrel-bench}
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

# The Short Integer loop, as the binary holds it.
objdump -d --no-show-raw-insn -C "$bench" >"$work/all.s"
awk '/^[0-9a-f]+ <RunShortWorkload\(/ && !/\[clone/ { inside = 1; next } inside && /^$/ { exit } inside' "$work/all.s" >"$work/short.s"
reg16='%(ax|bx|cx|dx|si|di|bp|r[0-9]+w)'
# The inner loop: its two additions, each a 16-bit add followed by an overflow branch,
# and then its bound test, a 16-bit compare against 32000.
inner=$(awk -v reg="$reg16" '
    { sub(/^[ \t]*[0-9a-f]+:[ \t]*/, ""); line[NR] = $0 }
    $0 ~ ("^cmp[ \t]+\\$0x7d00," reg "$") {
        add = "^add[ \t]+[^,]+," reg "$"
        if (line[NR-4] ~ add && line[NR-3] ~ /^jo[ \t]/ && line[NR-2] ~ add && line[NR-1] ~ /^jo[ \t]/)
            found++
    }
    END { print found + 0 }' "$work/short.s")
# Every counter step of the function (accumulator, inner and pass counter): a 16-bit add
# of 1 with an overflow branch right after it, and none in 32 bits.
steps=$(awk -v reg="$reg16" '
    { sub(/^[ \t]*[0-9a-f]+:[ \t]*/, "") }
    checking { if ($0 ~ /^jn?o[ \t]/) good++; else bad++; checking = 0 }
    /^add[ \t]+\$0x1,/ { if ($0 ~ ("," reg "$")) checking = 1; else bad++ }
    END { print good + 0, bad + 0 }' "$work/short.s")
read -r tested untested <<<"$steps"
echo "short: $inner inner loop of two 16-bit add + jo and a 16-bit bound test; $tested 16-bit counter steps with an overflow branch, $untested other"
if [ "$inner" -ne 1 ] || [ "$tested" -ne 3 ] || [ "$untested" -ne 0 ]; then
    echo "FAIL: the Short Integer workload does not count in 16-bit instructions with overflow tests"
    cat "$work/short.s"
    failed=1
fi

# Calls of each operation made by one Variants call.
valgrind --tool=callgrind --compress-strings=no --compress-pos=no --callgrind-out-file="$work/calls" \
    --error-exitcode=99 "$bench" --workload=variant --calls=1 >/dev/null 2>"$work/log" || {
    echo "FAIL: the Variants call did not run under callgrind:"
    cat "$work/log"
    exit 1
}
awk '
    /^fn=/ { caller = substr($0, 4) }
    /^cfn=/ { callee = substr($0, 5); sub(/[[(].*/, "", callee) }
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
