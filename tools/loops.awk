# Judges the counting loops of one function, read from `objdump -d --no-show-raw-insn -C`,
# and prints one line: "ok ..." with what it found, or "FAIL ..." with what it found.
#   awk -v check=integer -v width=16|32 -f loops.awk function.s
#       the inner loop of an integer workload and its pass counter, in `width` bits
#   awk -v check=variant -f loops.awk function.s
#       the inner loop of the Variants workload
#   awk -v check=hotpath -f loops.awk function.s
#       an operation's fast path: from its entry to its first return
# Loops are found by their back edges: a branch back to an address of the function closes
# a loop whose body runs from that address to the branch, whatever the layout. Each check
# also gives where the inner loop or fast path lies: its offset in its 64-byte line and its
# length in bytes, and fails where it crosses into a line that it need not reach. An
# instruction ends where the next line of the disassembly (padding, or the heading of the
# next function) begins.

# Addresses compare as zero-padded hex text.
function key(hex) { hex = sprintf("%16s", hex); gsub(/ /, "0", hex); return hex }
function value(hex,    i, v) { v = 0; for (i = 1; i <= length(hex); i++) v = v * 16 + index("0123456789abcdef", substr(hex, i, 1)) - 1; return v }
function family(register) { # the register, whatever width it is named in
    sub(/^%/, "", register)
    if (register ~ /^r[0-9]/) { sub(/[dwb]$/, "", register); return register }
    if (register ~ /^[re]..$/) register = substr(register, 2)
    if (register ~ /^[abcd]l$/) register = substr(register, 1, 1) "x"
    if (register ~ /^(sil|dil|bpl|spl)$/) register = substr(register, 1, 2)
    return register
}

# Each instruction: its address, mnemonic, operands, branch target and the symbol it
# names (a call's callee); alignment padding is left out.
/^[0-9a-f]+ </ { if (n && E[n] == "") E[n] = key($1); next }
/^ *[0-9a-f]+:\t/ {
    line = $0
    sub(/^ */, "", line)
    address = substr(line, 1, index(line, ":") - 1)
    if (n && E[n] == "") E[n] = key(address)
    sub(/^[^\t]*\t/, "", line)
    if (line ~ /(^|[ \t])(nop|xchg +%ax,%ax)/ || line ~ /^(data16|cs)/) next
    if (line ~ /^lea[ \t]+0x0\(%e[sd]i(,%eiz,1)?\),%e[sd]i$/) next # padding of i686 code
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
function firstOf(i,    j) { for (j = 1; j <= n; j++) if (A[j] == T[i]) return j; return i }
function bodyText(i,    j, s, count) {
    s = ""; count = 0
    for (j = 1; j <= n; j++) if (inBody(j, i) && ++count <= 12) s = s (s == "" ? "" : "; ") text[j]
    return count > 12 ? s "; ... (" count " instructions)" : s
}

# Where the instructions first to last lie: "" when they lie in one 64-byte line, or in as
# few as their length allows (code that passes Variants on the stack, as i686 does, is
# longer than a line), else why not; `placement` says where they are.
function placed(first, last,    start, end, lines, fewest) {
    if (E[last] == "") { placement = "of unknown length (nothing follows its last instruction)"; return "unknown" }
    start = value(A[first]); end = value(E[last])
    lines = int((end - 1) / 64) - int(start / 64) + 1
    fewest = int((end - start + 63) / 64)
    placement = sprintf("at 0x%s, offset %d of its 64-byte line, %d bytes", substr(A[first], match(A[first], /[^0]/)), start % 64, end - start)
    if (lines > 1) placement = placement sprintf(", over %d lines", lines)
    return lines == fewest ? "" : "crosses"
}

END {
    if (width == 16) reg = "^%(ax|bx|cx|dx|si|di|bp|r([89]|1[0-5])w)$"
    if (width == 32) reg = "^%(eax|ebx|ecx|edx|esi|edi|ebp|r([89]|1[0-5])d)$"
    if (n == 0) print "FAIL no instructions"
    else if (check == "integer" && reg == "") print "FAIL no such width: " width
    else if (check == "integer") CheckIntegerLoops()
    else if (check == "variant") CheckVariantLoop()
    else if (check == "hotpath") CheckHotPath()
    else print "FAIL no such check: " check
}

# An integer workload: its inner loop is two additions of 1 (add or inc) in the width,
# each followed by an overflow branch, and a compare with 32000 in the width, nothing
# else; its pass counter steps the same way and is compared with 200 in the width.
function isStep(j) { return (M[j] ~ /^add/ && O[j] ~ /^\$0x1,/) || M[j] ~ /^inc/ }
function stepRegister(j,    r) { r = O[j]; sub(/^\$0x1,/, "", r); return r }
function overflowBranch(j) { return M[j] ~ /^jn?o$/ }
function CheckIntegerLoops() {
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
        return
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
        return
    }
    if (placed(firstOf(innerEdge), innerEdge) != "") {
        print "FAIL the inner loop crosses a 64-byte line: " placement ": " bodyText(innerEdge)
        return
    }
    print "ok inner loop " bodyText(innerEdge) " | pass counter:" substr(found, 2) " | inner loop " placement
}

# The Variants workload: its inner loop calls VariantAdd, VariantMove and VariantLoopNext
# themselves (a clone is named otherwise), and nothing else.
function CheckVariantLoop() {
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
        if (list == wanted) { matches++; edge = i; size = 0; for (j = 1; j <= n; j++) if (inBody(j, i)) size++ }
    }
    if (matches != 1) print "FAIL " matches " loops that call VariantAdd, VariantMove and VariantLoopNext and nothing else; the loops found:" loops
    else if (placed(firstOf(edge), edge) != "") print "FAIL the inner loop crosses a 64-byte line: " placement ": " bodyText(edge)
    else print "ok inner loop calls VariantAdd, VariantMove and VariantLoopNext, with " size " instructions of its own, " placement
}

# An operation's fast path: its instructions from the entry to the first return, which
# the common case runs straight through, leaving for its cold path by a branch.
function CheckHotPath(    j, k, s) {
    for (j = 1; j <= n && M[j] !~ /^ret/ && !(M[j] ~ /^repz?$/ && O[j] ~ /^ret/); j++) ;
    if (j > n) { print "FAIL no return among its " n " instructions"; return }
    s = ""
    for (k = 1; k <= j; k++) s = s (k > 1 ? "; " : "") text[k]
    if (placed(1, j) != "") print "FAIL the fast path crosses a 64-byte line: " placement ": " s
    else print "ok fast path of " j " instructions " placement ": " s
}
