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
#  3. one Variants call makes exactly the operation calls that its algorithm gives.
# Loops are found by their back edges, so the layout that a compiler chooses does not
# matter. Usage: check-workloads.sh path/to/tembrel-bench path/to/tembrel
set -euo pipefail
usage="usage: check-workloads.sh path/to/tembrel-bench path/to/tembrel"
bench=${1:?$usage}
window=${2:?$usage}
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

# One function of a disassembly, without its split-off cold part.
function_body() { # disassembly name -> its instructions
    awk -v name="$2" 'index($0, "<" name "(") && /^[0-9a-f]+ </ && !/\[clone/ { inside = 1; next }
        inside && /^$/ { exit } inside' "$1"
}

# Reads a function's instructions into arrays (address, mnemonic, operands, branch target)
# and finds its loops: a branch back to an address of the function closes a loop whose
# body runs from that address to the branch. Addresses compare as zero-padded hex text.
disassembly_awk='
function key(hex) { hex = sprintf("%16s", hex); gsub(/ /, "0", hex); return hex }
function family(register) { # the register, whatever width it is named in
    sub(/^%/, "", register)
    if (register ~ /^r[0-9]/) { sub(/[dwb]$/, "", register); return register }
    if (register ~ /^[re]..$/) register = substr(register, 2)
    if (register ~ /^[abcd]l$/) register = substr(register, 1, 1) "x"
    if (register ~ /^(sil|dil|bpl|spl)$/) register = substr(register, 1, 2)
    return register
}
/^ *[0-9a-f]+:\t/ {
    line = $0
    sub(/^ */, "", line)
    address = substr(line, 1, index(line, ":") - 1)
    sub(/^[^\t]*\t/, "", line)
    if (line ~ /(^|[ \t])(nop|xchg +%ax,%ax)/ || line ~ /^(data16|cs)/) next
    n++
    A[n] = key(address)
    text[n] = line
    gsub(/[ \t]+/, " ", text[n])
    sub(/ <.*>$/, "", text[n])
    split(line, field, /[ \t]+/)
    M[n] = field[1]; O[n] = field[2]; T[n] = ""
    if (M[n] ~ /^j/ && O[n] ~ /^[0-9a-f]+$/) T[n] = key(O[n])
    symbol[n] = ""
    if (match(line, /<.*>$/)) symbol[n] = substr(line, RSTART + 1, RLENGTH - 2)
}
function backEdge(i) { return T[i] != "" && T[i] <= A[i] && T[i] >= A[1] }
function inBody(j, i) { return A[j] >= T[i] && A[j] <= A[i] }
function bodyText(i,    j, s, count) {
    s = ""; count = 0
    for (j = 1; j <= n; j++) if (inBody(j, i) && ++count <= 12) s = s (s == "" ? "" : "; ") text[j]
    return count > 12 ? s "; ... (" count " instructions)" : s
}
'

# The integer inner loop and pass counter of one workload, in one binary.
check_integer_loops() { # binary function width register-pattern workload
    local name=$5 result
    function_body "$work/$1.s" "$2" >"$work/function.s"
    if [ ! -s "$work/function.s" ]; then
        echo "FAIL: $1 holds no function $2"
        failed=1
        return
    fi
    result=$(awk -v reg="^$4\$" -v width="$3" "$disassembly_awk"'
function isStep(j) { return (M[j] ~ /^add/ && O[j] ~ /^\$0x1,/) || M[j] ~ /^inc/ }
function stepRegister(j,    r) { r = O[j]; sub(/^\$0x1,/, "", r); return r }
function overflowBranch(j) { return M[j] ~ /^jn?o$/ }
END {
    # A register compared with a bound holds it from a move of the bound before the loop.
    for (j = 1; j <= n; j++)
        if (M[j] ~ /^mov/ && split(O[j], op, ",") == 2 && op[1] ~ /^\$0x/)
            loaded[family(op[2]) "=" op[1]] = 1
    inner = 0; loops = ""
    for (i = 1; i <= n; i++) {
        if (!backEdge(i)) continue
        steps = 0; cmps = 0; other = 0; counter = ""; accumulator = ""; bound = ""
        for (j = 1; j <= n; j++) {
            if (!inBody(j, i) || j == i) continue
            if (isStep(j)) {
                if (stepRegister(j) !~ reg || !overflowBranch(j + 1)) { other++; continue }
                steps++
                if (steps == 1) first = stepRegister(j); else second = stepRegister(j)
                j++
            } else if (M[j] ~ /^cmp/ && split(O[j], op, ",") == 2 && op[2] ~ reg \
                       && (op[1] ~ reg || op[1] == "$0x7d00") && M[j + 1] ~ /^j/ && M[j + 1] != "jmp") {
                cmps++; left = op[1]; right = op[2]
                if (j + 1 != i) j++
            } else if (M[j] != "jmp") {
                other++
            }
        }
        loops = loops "\n  loop at 0x" A[i] ": " bodyText(i)
        if (steps != 2 || cmps != 1 || other || first == second) continue
        # One operand of the compare is a counter, the other the bound.
        if (left == first || left == second) { counter = left; bound = right }
        else { counter = right; bound = left }
        if (counter != first && counter != second || bound == first || bound == second) continue
        if (bound != "$0x7d00" && !loaded[family(bound) "=$0x7d00"]) continue
        inner++; innerEdge = i; innerCounter = counter
    }
    if (inner != 1) {
        print "FAIL " inner " inner loops of two " width "-bit additions of 1, each with an overflow branch, and a " width "-bit compare with 32000; the loops found:" loops
        exit
    }
    # The pass counter: the one other step of the counting, with its overflow branch and
    # its compares. Steps inside loops of their own, which the inner loop is not part of
    # (of code inlined from elsewhere), do not count.
    for (i = 1; i <= n; i++)
        if (backEdge(i) && !(inBody(innerEdge, i)))
            for (j = 1; j <= n; j++) if (inBody(j, i)) elsewhere[j] = 1
    passSteps = 0; found = ""
    for (j = 1; j <= n; j++) {
        if (inBody(j, innerEdge) || (j in elsewhere) || !isStep(j)) continue
        passSteps++; found = found "; " text[j] "; " text[j + 1]
        if (stepRegister(j) ~ reg && overflowBranch(j + 1) && family(stepRegister(j)) != family(innerCounter))
            pass = stepRegister(j)
        else
            pass = ""
    }
    # Its bound test: the pass counter compared with 200 or with a register in its width;
    # a compare with 200 of anything else is the bound test in another width.
    passCompares = 0; wrongCompares = 0
    for (j = 1; j <= n; j++) {
        if (inBody(j, innerEdge) || (j in elsewhere) || M[j] !~ /^cmp/ || split(O[j], op, ",") != 2) continue
        if (op[1] == "$0xc8" && op[2] == pass && pass != "" || (op[1] == pass && op[2] ~ reg) || (op[2] == pass && op[1] ~ reg)) {
            passCompares++; found = found "; " text[j]
        } else if (op[1] == "$0xc8") {
            wrongCompares++; found = found "; " text[j]
        }
    }
    if (passSteps != 1 || pass == "" || passCompares == 0 || wrongCompares) {
        print "FAIL the pass counter does not step by a " width "-bit addition of 1 with an overflow branch and compare in " width " bits; found" substr(found, 2)
        exit
    }
    print "ok " bodyText(innerEdge) " | pass counter:" substr(found, 2)
}' "$work/function.s")
    case $result in
    ok*) echo "$name, $1: inner loop ${result#ok }" ;;
    *)
        echo "FAIL: $name workload in $1: ${result#FAIL }"
        failed=1
        ;;
    esac
}

# The Variants inner loop: the three operation calls and nothing else.
check_variant_loop() { # binary
    local result
    function_body "$work/$1.s" RunVariantWorkload >"$work/function.s"
    result=$(awk "$disassembly_awk"'
END {
    wanted = "VariantAdd(Variant const&, Variant)|VariantLoopNext(Variant&, VariantLoopState const&)|VariantMove(Variant&, Variant)"
    matches = 0; loops = ""
    for (i = 1; i <= n; i++) {
        if (!backEdge(i)) continue
        calls = 0; split("", name)
        for (j = 1; j <= n; j++) if (inBody(j, i) && M[j] ~ /^call/) name[++calls] = symbol[j] == "" ? O[j] : symbol[j]
        # sorted, so that any rotation of the loop reads the same
        for (a = 1; a <= calls; a++) for (b = a + 1; b <= calls; b++) if (name[b] < name[a]) { t = name[a]; name[a] = name[b]; name[b] = t }
        list = ""
        for (a = 1; a <= calls; a++) list = list (a > 1 ? "|" : "") name[a]
        loops = loops "\n  loop at 0x" A[i] " calls: " list
        if (list == wanted) { matches++; size = 0; for (j = 1; j <= n; j++) if (inBody(j, i)) size++ }
    }
    if (n == 0) print "FAIL no function RunVariantWorkload"
    else if (matches != 1) print "FAIL " matches " loops that call VariantAdd, VariantMove and VariantLoopNext and nothing else; the loops found:" loops
    else print "ok " size
}' "$work/function.s")
    case $result in
    ok*) echo "variant, $1: inner loop calls VariantAdd, VariantMove and VariantLoopNext, with ${result#ok } instructions of its own" ;;
    *)
        echo "FAIL: Variants workload in $1: ${result#FAIL }"
        failed=1
        ;;
    esac
}

for binary in "$bench" "$window"; do
    label=$(basename "$binary")
    objdump -d --no-show-raw-insn -C "$binary" >"$work/$label.s"
    check_integer_loops "$label" RunLongWorkload 32 '%(eax|ebx|ecx|edx|esi|edi|ebp|r([89]|1[0-5])d)' long
    check_integer_loops "$label" RunShortWorkload 16 '%(ax|bx|cx|dx|si|di|bp|r([89]|1[0-5])w)' short
    check_variant_loop "$label"
done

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
