#!/usr/bin/env bash
# Checks that the optimised binaries really do the measured work, whichever compiler and
# build mode made them. The work of one call, which every check holds the binaries to, as
# the program defines it (workloads/workload.h): its passes, the additions of each pass,
# and its progress texts (a pump before each pass, a text every so many passes).
shape() { sed -n "s/^inline constexpr int $1 = \([0-9][0-9]*\);.*/\1/p" "$(dirname "$0")/../workloads/workload.h"; }
passes=$(shape PassCount) additions=$(shape AdditionsPerPass) every=$(shape PassesPerText)
[ -n "$passes" ] && [ -n "$additions" ] && [ -n "$every" ] || { echo "FAIL: no workload shape in workload.h" >&2; exit 1; }
texts=$((passes / every))
#  1. counted by callgrind in tembrel-bench, one call and two: how often each integer
#     workload's inner additions and pass counter ran (read at their addresses in the
#     disassembly), how often the Variants workload called each operation, and how often
#     each workload called the pump and the progress sink, all exactly the work above; and
#     the instructions per inner iteration, divided by the iterations counted: 6 to 6.5
#     for the integer workloads (bound test, and two additions each with its overflow
#     test), at most 40 for Variants;
#  2. read from the disassembly of tembrel-bench and of tembrel, the window whose figures
#     users read: the inner loop of each integer workload is its two additions of 1 (add
#     or inc), each followed by the test of its overflow (a jo to the call of
#     RaiseOverflow, or a jno before it), and its bound test, nothing else, all in the
#     workload's width (32 bits for Long, 16 for Short); its pass counter steps, with that
#     test, and is compared in that width too; and followed instruction by instruction
#     from its entry (loops.awk), the function makes exactly the passes, additions, pumps
#     and texts above, whatever its branch conditions and bounds. The Variants inner loop
#     calls VariantAdd, VariantMove and VariantLoopNext themselves, not copies, and nothing
#     else; and where they lie: each of these inner loops, and the fast path of each of those
#     three operations (entry to first return), inside one 64-byte line (code longer
#     than a line, as i686 code is, in as few lines as its length allows);
#  3. the window is not run under callgrind (it needs a desktop and a user): each of its
#     three workloads, and the Variant operations, must be the same code as the counted
#     ones in tembrel-bench, instruction for instruction, so that the counts hold for it.
# Loops are found by their back edges (loops.awk), so the layout that a compiler chooses
# does not matter. Read on the code of Debian 12's GCC 12.2 and Clang 14.0, each with and
# without link-time optimisation, and of MinGW-w64 GCC 12 for x86_64 and i686.
#
#   check-workloads.sh path/to/tembrel-bench path/to/tembrel
#       all three checks, the counts on tembrel-bench
#   check-workloads.sh --objdump x86_64-w64-mingw32-objdump FILE.exe...
#       check 2 alone, on each file, read with that objdump: for binaries of another
#       system (Windows PE files, also i686), which callgrind cannot run; the Variants
#       workload, whose counting happens in its operations on values in memory, is read
#       there for its structure and bounds alone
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

# One function of a disassembly, without its split-off cold part; and the heading of the
# function after it, where its last instruction ends.
function_body() { # disassembly name -> its instructions
    awk -v name="$2" 'index($0, "<" name "(") && /^[0-9a-f]+ </ && !/\[clone/ { inside = 1; next }
        inside && /^$/ { ended = 1; next } ended { if (/^[0-9a-f]+ </) print; exit } inside' "$1"
}

# The heading of a function's split-off cold part and its call of RaiseOverflow, where an
# overflow jumps to: GCC puts it first, or with the stack protector (Debian's flags) after
# the landing pad that frees the progress text; nothing for a function without one.
cold_entry() { # disassembly name
    awk -v name="$2" 'index($0, "<" name "(") && /^[0-9a-f]+ </ && /\[clone \.cold\]>:$/ { print; inside = 1; next }
        inside && /^$/ { exit } inside && /:\t+call +[0-9a-f]+ <RaiseOverflow\(\)>$/ { print; exit }' "$1"
}

# One function's loops, judged by loops.awk, with the start of its cold part; the addresses
# that it gives to count at (the inner loop's two additions and the pass counter's step,
# also when its verdict is a failure) are kept in $work/BINARY.WORKLOAD.at.
check_loops() { # binary function workload awk-options...
    local binary=$1 name=$2 workload=$3 result
    shift 3
    { function_body "$work/$binary.s" "$name" && cold_entry "$work/$binary.s" "$name"; } >"$work/function.s"
    result=$(awk -v passes="$passes" -v additions="$additions" -v texts="$texts" "$@" -f "$loops" "$work/function.s")
    case $result in
    ok*) echo "$workload, $binary: ${result#ok }" ;;
    *)
        echo "FAIL: $workload in $binary, $name: ${result#FAIL }"
        failed=1
        ;;
    esac
    [[ $result != *"| counted at "* ]] || echo "${result##*| counted at }" >"$work/$binary.$workload.at"
}

# One function's code as the linker placed it nowhere: offsets from its start, branches
# within it by offset, calls and data by the name of what they reach; alignment padding,
# which never runs, left out.
placeless() { # disassembly name
    function_body "$1" "$2" | awk -v name="$2" '
        function hex(h,    i, v) { v = 0; for (i = 1; i <= length(h); i++) v = v * 16 + index("0123456789abcdef", substr(h, i, 1)) - 1; return v }
        /^[0-9a-f]+ </ { next }
        {
            line = $0; sub(/^ */, "", line)
            at = hex(substr(line, 1, index(line, ":") - 1)); if (NR == 1) start = at
            sub(/^[^\t]*\t/, "", line)
            if (line ~ /(^|[ \t])(nop|xchg +%ax,%ax)/ || line ~ /^(data16|cs)/ || line ~ /^lea[ \t]+0x0\(%e[sd]i(,%eiz,1)?\),%e[sd]i$/) next
            if (match(line, /[0-9a-f]+ <.*>$/)) {
                target = substr(line, RSTART, RLENGTH); place = target; sub(/ .*/, "", place)
                sub(/^[^<]*</, "", target); sub(/>$/, "", target)
                if (index(target, name "(") == 1 && target !~ /\[clone/) target = "+" (hex(place) - start)
                else sub(/\+0x[0-9a-f]+$/, "", target)
                line = substr(line, 1, RSTART - 1) target
            }
            gsub(/-?0x[0-9a-f]+\(%rip\)/, "(%rip)", line); sub(/ *#.*/, "", line); gsub(/[ \t]+/, " ", line)
            print at - start, line
        }'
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
if [ -n "$objdump" ]; then
    echo "variant: not counted in these binaries (callgrind runs no Windows program); read for its structure above"
    exit "$failed"
fi

# The window's workloads and operations are the counted code of tembrel-bench.
benchLabel=$(basename "$bench") windowLabel=$(basename "${binaries[1]}")
for name in RunLongWorkload RunShortWorkload RunVariantWorkload VariantAdd VariantMove VariantLoopNext VariantLoopStart; do
    placeless "$work/$benchLabel.s" "$name" >"$work/bench-code"
    placeless "$work/$windowLabel.s" "$name" >"$work/window-code"
    if [ -s "$work/bench-code" ] && cmp -s "$work/bench-code" "$work/window-code"; then
        echo "$name, $windowLabel: the same $(wc -l <"$work/bench-code") instructions as in $benchLabel, so counted there"
    else
        echo "FAIL: $name in $windowLabel is not the code counted in $benchLabel:"
        diff "$work/bench-code" "$work/window-code" | head -20 || true
        failed=1
    fi
done

# One callgrind run of N calls: its total in $work/WORKLOAD.N.total, how often each
# instruction of the workload's function ran in $work/WORKLOAD.N.ran ("0xADDRESS COUNT"),
# and the calls it made, by callee, in $work/WORKLOAD.N.calls ("NAME COUNT"; a clone keeps
# its clone's name).
count_calls() { # workload function calls
    local out=$work/$1.$3
    if ! valgrind --tool=callgrind --dump-instr=yes --compress-strings=no --compress-pos=no \
        --callgrind-out-file="$out.callgrind" --error-exitcode=99 \
        "$bench" --workload="$1" --calls="$3" >"$out.out" 2>"$out.log"; then
        echo "FAIL: $bench --workload=$1 --calls=$3 did not run under callgrind:"
        cat "$out.log"
        return 1
    fi
    if [ "$(grep -c ' seconds$' "$out.out")" -ne "$3" ]; then
        echo "FAIL: $bench --workload=$1 --calls=$3 did not report $3 calls"
        return 1
    fi
    sed -n 's/.*Collected : \([0-9][0-9]*\).*/\1/p' "$out.log" >"$out.total"
    awk -v name="$2(" -v ran="$out.ran" -v calls="$out.calls" '
        /^fn=/ { inside = index($0, "fn=" name) == 1; cost = 0; next }
        /^cfn=/ {
            callee = substr($0, 5); clone = ""
            if (match(callee, /\[clone [^]]*\]/)) clone = " " substr(callee, RSTART, RLENGTH)
            # a lambda by the function it is in (GCC names it {lambda...}, Clang $_N), whatever
            # ThinLTO renamed its invoker to
            if (callee ~ /^std::_Function_handler</ && match(callee, /[A-Za-z_][A-Za-z0-9_]*(\[abi:[^]]*\])?\(\)::([{]lambda|[$]_)/)) {
                callee = substr(callee, RSTART, RLENGTH); clone = ""
            }
            sub(/[[(].*/, "", callee); callee = callee clone
        }
        /^calls=/ { cost = 1; if (inside) { split(substr($0, 7), n, " "); called[callee] += n[1] }; next }
        /^0x/ { if (cost) cost = 0; else if (inside) count[$1] += $3 }
        END {
            for (at in count) print at, count[at] > ran
            for (c in called) print c, called[c] > calls
        }' "$out.callgrind"
    sort -o "$out.calls" "$out.calls"
}

ran_at() { awk -v at="$2" '$1 == at { print $2; found = 1 } END { if (!found) print 0 }' "$1"; }
called() { awk -v name="$2" '$1 == name && NF == 2 { print $2; found = 1 } END { if (!found) print 0 }' "$1"; }

# Each workload counted in one call and in two: the second call must do what the first
# did, and the instructions of that second call are divided by its inner iterations.
for workload in long short variant; do
    case $workload in
    long) function=RunLongWorkload ;;
    short) function=RunShortWorkload ;;
    variant) function=RunVariantWorkload ;;
    esac
    count_calls "$workload" "$function" 1 && count_calls "$workload" "$function" 2 || { failed=1; continue; }
    found=""
    if [ "$workload" = variant ]; then
        iterations=$(called "$work/variant.1.calls" VariantAdd)
        found="$iterations calls of VariantAdd"
        expected=$((passes * additions))
    elif [ -s "$work/$benchLabel.$workload.at" ]; then
        read -r accumulator counter pass <"$work/$benchLabel.$workload.at"
        iterations=$(ran_at "$work/$workload.1.ran" "$accumulator")
        found="the accumulator's addition ran $iterations times, the inner counter's $(ran_at "$work/$workload.1.ran" "$counter"), the pass counter's $(ran_at "$work/$workload.1.ran" "$pass")"
        expected=$((passes * additions))
        if [ "$(ran_at "$work/$workload.1.ran" "$counter")" -ne "$expected" ] || [ "$(ran_at "$work/$workload.1.ran" "$pass")" -ne "$passes" ]; then
            iterations=-1
        fi
    else
        echo "FAIL: $workload: no addresses to count at (its loop check found no inner loop)"
        failed=1
        continue
    fi
    pumps=$(called "$work/$workload.1.calls" PumpNothing) shown=$(called "$work/$workload.1.calls" KeepLastText)
    echo "$workload: counted in one call: $found; $pumps pumps, $shown progress texts"
    if [ "$iterations" -ne "$expected" ] || [ "$pumps" -ne "$passes" ] || [ "$shown" -ne "$texts" ]; then
        echo "FAIL: $workload does not do $passes passes of $additions additions with $passes pumps and $texts progress texts in a call"
        failed=1
        continue
    fi
    # the second call: the same counts again
    if [ "$workload" = variant ]; then
        again=$(called "$work/variant.2.calls" VariantAdd)
    else
        again=$(ran_at "$work/$workload.2.ran" "$accumulator")
    fi
    if [ "$again" -ne $((2 * iterations)) ] || [ "$(called "$work/$workload.2.calls" PumpNothing)" -ne $((2 * passes)) ]; then
        echo "FAIL: $workload: two calls did not do twice the work of one ($again inner iterations)"
        failed=1
        continue
    fi
    figure=$(awk -v a="$(cat "$work/$workload.1.total")" -v b="$(cat "$work/$workload.2.total")" -v i="$iterations" \
        'BEGIN { printf "%.3f", (b - a) / i }')
    echo "$workload: $figure instructions per inner iteration (the second call's instructions over its $iterations iterations)"
    # Integer loops: a bound test and two overflow-tested additions, nothing more.
    # Variants: the constant 1, VariantAdd, VariantMove and VariantLoopNext with their
    # dispatch, at most 40; the per-pass work adds about 0.005 spread over the iterations.
    if [ "$workload" = variant ]; then low=30; high=40.01; else low=6.0; high=6.5; fi
    if ! awk -v f="$figure" -v low="$low" -v high="$high" 'BEGIN { exit !(f >= low && f <= high) }'; then
        echo "FAIL: $workload workload is outside $low to $high instructions per inner iteration"
        failed=1
    fi
done

# Calls of each operation made by one Variants call; a clone of an operation keeps its
# clone's name and so differs from the table. The table is the work of a call: the inner
# loop's operations once an addition, its VariantLoopNext and the accumulator's reset
# once more a pass, the pass loop's own once a pass, and a text every tenth.
cat >"$work/expected" <<TABLE
VariantAdd $((passes * additions))
VariantEqual $passes
VariantLoopNext $((passes * (additions + 1)))
VariantLoopStart $((passes + 1))
VariantMove $((passes * (additions + 1)))
VariantRemainder $passes
VariantToText $texts
TABLE
if [ -s "$work/variant.1.calls" ]; then
    grep '^Variant' "$work/variant.1.calls" | grep -v '^VariantRelease' >"$work/operations" || true
    if diff -u "$work/expected" "$work/operations"; then
        echo "variant: operation calls match: $(tr '\n' ' ' <"$work/operations")"
    else
        echo "FAIL: the Variants workload's operation calls differ from its table"
        failed=1
    fi
fi

exit "$failed"
