# Judges the counting loops of one function, read from `objdump -d --no-show-raw-insn -C`,
# and prints one line: "ok ..." with what it found, or "FAIL ..." with what it found.
#   awk -v check=integer -v width=16|32 -v passes=P -v additions=N -v texts=T -f loops.awk function.s
#       the inner loop of an integer workload and its pass counter, in `width` bits, and
#       the work that the function does when followed instruction by instruction: P
#       passes of N additions, P pumps and T progress texts a call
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
# names (a call's callee); alignment padding is left out. After the function may come the
# one instruction of its split-off cold part that an overflow jumps to, under that part's
# heading: where it lies and whether it calls RaiseOverflow is kept, apart from the
# function's instructions.
/^[0-9a-f]+ </ {
    inColdPart = $0 ~ /\[clone \.cold\]>:$/
    if (n && E[n] == "" && !inColdPart) E[n] = key($1)
    next
}
/^ *[0-9a-f]+:\t/ {
    line = $0
    sub(/^ */, "", line)
    address = substr(line, 1, index(line, ":") - 1)
    if (inColdPart) {
        if (coldEntry == "") { coldEntry = key(address); coldRaises = line ~ /:\t+call +[0-9a-f]+ <RaiseOverflow\(\)>$/ }
        next
    }
    if (n && E[n] == "") E[n] = key(address)
    sub(/^[^\t]*\t/, "", line)
    if (line ~ /(^|[ \t])(nop|xchg +%ax,%ax)/ || line ~ /^(data16|cs)/) next
    if (line ~ /^lea[ \t]+0x0\(%e[sd]i(,%eiz,1)?\),%e[sd]i$/) next # padding of i686 code
    n++
    A[n] = key(address); at[A[n]] = n
    text[n] = line
    gsub(/[ \t]+/, " ", text[n])
    sub(/ <.*>$/, "", text[n])
    split(line, field, /[ \t]+/)
    M[n] = field[1]; O[n] = field[2]; T[n] = ""
    if (M[n] ~ /^(repz?|notrack|bnd)$/) { M[n] = field[2]; O[n] = field[3] }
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
    passesBound = sprintf("$0x%x", passes); additionsBound = sprintf("$0x%x", additions)
    if (width == 16) reg = "^%(ax|bx|cx|dx|si|di|bp|r([89]|1[0-5])w)$"
    if (width == 32) reg = "^%(eax|ebx|ecx|edx|esi|edi|ebp|r([89]|1[0-5])d)$"
    if (n == 0) print "FAIL no instructions"
    else if (check == "integer" && reg == "") print "FAIL no such width: " width
    else if (check == "integer" && !(passes > 0 && additions > 0 && texts > 0)) print "FAIL no passes, additions and texts given"
    else if (check == "integer") CheckIntegerLoops()
    else if (check == "variant") CheckVariantLoop()
    else if (check == "hotpath") CheckHotPath()
    else print "FAIL no such check: " check
}

# An integer workload: its inner loop is two additions of 1 (add or inc) in the width,
# each followed by the test of its overflow, and a compare with the additions in the width,
# nothing else; its pass counter steps the same way and is compared with the passes in
# the width. Then the function is followed from its entry to its return, and must make
# exactly the passes, additions, pumps and texts it is given.
function isStep(j) { return (M[j] ~ /^add/ && O[j] ~ /^\$0x1,/) || M[j] ~ /^inc/ }
function stepRegister(j,    r) { r = O[j]; sub(/^\$0x1,/, "", r); return r }
# The branch after an addition tests that addition's overflow (its flags, as nothing comes
# between them) when it is jo to the call of RaiseOverflow, or jno with that call next: in
# the function (Clang; MinGW-w64 for x86_64), by way of jumps in the function, or in the
# function's cold part, where GCC puts it (GCC 12, also MinGW-w64's for i686).
# A jo anywhere else, into the loop, past it or to the return, tests nothing.
function raisesOverflow(target,    j, hops) { # whether a jump to target reaches that call
    for (hops = 0; hops < 4; hops++) {
        if (!(target in at)) return target == coldEntry && coldRaises
        j = at[target]
        if (M[j] ~ /^call/ && symbol[j] == "RaiseOverflow()") return 1
        if (M[j] != "jmp" || T[j] == "") return 0
        target = T[j]
    }
    return 0
}
function overflowBranch(j) {
    return M[j] == "jo" && T[j] != "" && raisesOverflow(T[j]) || M[j] == "jno" && j < n && raisesOverflow(A[j + 1])
}
function CheckIntegerLoops() {
    # A register compared with a bound holds it from a move of the bound before the loop.
    for (j = 1; j <= n; j++)
        if (M[j] ~ /^mov/ && split(O[j], op, ",") == 2 && op[1] ~ /^\$0x/)
            loaded[family(op[2]) "=" op[1]] = 1
    inner = 0; loops = ""
    for (i = 1; i <= n; i++) {
        if (!backEdge(i)) continue
        steps = 0; cmps = 0; other = 0; counter = ""; accumulator = ""; bound = ""; untested = ""
        for (j = 1; j <= n; j++) {
            if (!inBody(j, i) || j == i) continue
            if (isStep(j)) {
                if (stepRegister(j) !~ reg || !overflowBranch(j + 1)) {
                    other++
                    if (stepRegister(j) ~ reg) untested = untested "; " text[j] "; " text[j + 1]
                    continue
                }
                steps++
                if (steps == 1) { first = stepRegister(j); firstStep = j } else { second = stepRegister(j); secondStep = j }
                j++
            } else if (M[j] ~ /^cmp/ && split(O[j], op, ",") == 2 && op[2] ~ reg \
                       && (op[1] ~ reg || op[1] == additionsBound) && M[j + 1] ~ /^j/ && M[j + 1] != "jmp") {
                cmps++; left = op[1]; right = op[2]
                if (j + 1 != i) j++
            } else if (M[j] != "jmp") {
                other++
            }
        }
        loops = loops "\n  loop at 0x" A[i] ": " bodyText(i)
        if (untested != "") loops = loops "\n    no test of the overflow that reaches RaiseOverflow after: " substr(untested, 3)
        if (steps != 2 || cmps != 1 || other || first == second) continue
        # One operand of the compare is a counter, the other the bound.
        if (left == first || left == second) { counter = left; bound = right }
        else { counter = right; bound = left }
        if (counter != first && counter != second || bound == first || bound == second) continue
        if (bound != additionsBound && !loaded[family(bound) "=" additionsBound]) continue
        inner++; innerEdge = i; innerCounter = counter
        accumulatorStep = counter == first ? secondStep : firstStep; counterStep = counter == first ? firstStep : secondStep
    }
    if (inner != 1) {
        print "FAIL " inner " inner loops of two " width "-bit additions of 1, each with a test of its overflow, and a " width "-bit compare with " additions "; the loops found:" loops
        return
    }
    # The pass counter: the one other step of the counting, with the test of its overflow and
    # its compares. Steps inside loops of their own, which the inner loop is not part of
    # (of code inlined from elsewhere), do not count.
    for (i = 1; i <= n; i++)
        if (backEdge(i) && !(inBody(innerEdge, i)))
            for (j = 1; j <= n; j++) if (inBody(j, i)) elsewhere[j] = 1
    passSteps = 0; found = ""
    for (j = 1; j <= n; j++) {
        if (inBody(j, innerEdge) || (j in elsewhere) || !isStep(j)) continue
        passSteps++; found = found "; " text[j] "; " text[j + 1]
        if (stepRegister(j) ~ reg && overflowBranch(j + 1) && family(stepRegister(j)) != family(innerCounter)) {
            pass = stepRegister(j); passStep = j
        } else
            pass = ""
    }
    # Its bound test: the pass counter compared with the passes or with a register in its
    # width; a compare with the passes of anything else is the bound test in another width.
    passCompares = 0; wrongCompares = 0
    for (j = 1; j <= n; j++) {
        if (inBody(j, innerEdge) || (j in elsewhere) || M[j] !~ /^cmp/ || split(O[j], op, ",") != 2) continue
        if (op[1] == passesBound && op[2] == pass && pass != "" || (op[1] == pass && op[2] ~ reg) || (op[2] == pass && op[1] ~ reg)) {
            passCompares++; found = found "; " text[j]
        } else if (op[1] == passesBound) {
            wrongCompares++; found = found "; " text[j]
        }
    }
    if (passSteps != 1 || pass == "" || passCompares == 0 || wrongCompares) {
        print "FAIL the pass counter does not step by a " width "-bit addition of 1 with a test of its overflow and compare in " width " bits; found" substr(found, 2)
        return
    }
    if (placed(firstOf(innerEdge), innerEdge) != "") {
        print "FAIL the inner loop crosses a 64-byte line: " placement ": " bodyText(innerEdge)
        return
    }
    done = placement
    countAt = " | counted at 0x" bare(A[accumulatorStep]) " 0x" bare(A[counterStep]) " 0x" bare(A[passStep])
    if (!FollowCounting()) return
    print "ok inner loop " bodyText(innerEdge) " | pass counter:" substr(found, 2) " | inner loop " done " | " ranText countAt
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

# ---- Following the counting ----
# The function is run on paper from its entry to its return: registers hold known values
# or nothing known, memory is not modelled (a load gives nothing known, a store is
# dropped), flags come from the last instruction that set them. A branch on flags that
# nothing known set (a test of a std::function or of a string's buffer, which do not
# depend on the counting) falls through, unless falling through would raise an overflow
# or throw; a call keeps the registers that every calling convention keeps. The inner
# loop is followed once for each state it is entered in and then replayed, so a call's
# millions of additions cost one pass of following. What it counts is how often each
# instruction ran, as callgrind counts them in a real run.
function bare(a) { sub(/^0+/, "", a); return a == "" ? "0" : a }
function hexIn(hex, w,    i, v) { # the hex text as a w-bit value; known = 0 past 2^53
    v = 0; known = 1
    for (i = 1; i <= length(hex); i++) {
        v = v * 16 + index("0123456789abcdef", substr(hex, i, 1)) - 1
        if (w <= 32) v %= 2 ^ w
        else if (v >= 2 ^ 53) { known = 0; return 0 }
    }
    return v
}
function wrapped(v, w) { # v modulo 2^w; known = 0 where a double cannot hold it
    known = 1
    if (w > 32 && (v < 0 || v >= 2 ^ 53)) { known = 0; return 0 }
    v %= 2 ^ w
    return v < 0 ? v + 2 ^ w : v
}
function signed(v, w) { return v >= 2 ^ (w - 1) ? v - 2 ^ w : v }
function bitwise(a, b, op, w,    i, r, x, y, bit) {
    r = 0; bit = 1
    for (i = 0; i < w; i++) {
        x = a % 2; y = b % 2; a = (a - x) / 2; b = (b - y) / 2
        if (op == "and" ? x && y : op == "or" ? x || y : x != y) r += bit
        bit *= 2
    }
    return r
}
function product(a, b, w,    low, high) { # a * b modulo 2^w, for w of 32 or less exactly
    if (w > 32) return wrapped(a * b, w)
    low = b % 65536; high = (b - low) / 65536
    known = 1
    return (a * low + ((a * high) % 65536) * 65536) % 2 ^ w
}
function registerWidth(r) {
    sub(/^%/, "", r)
    if (r ~ /^r([89]|1[0-5])$/ || r ~ /^r(ax|bx|cx|dx|si|di|bp|sp)$/) return 64
    if (r ~ /^r([89]|1[0-5])d$/ || r ~ /^e(ax|bx|cx|dx|si|di|bp|sp)$/) return 32
    if (r ~ /^r([89]|1[0-5])w$/ || r ~ /^(ax|bx|cx|dx|si|di|bp|sp)$/) return 16
    if (r ~ /^r([89]|1[0-5])b$/ || r ~ /^([abcd]l|sil|dil|bpl|spl)$/) return 8
    return 0
}
function isRegister(op) { return op ~ /^%/ && registerWidth(op) > 0 }
# An operand's value in its width: known says whether all of it is known, bits how many of
# its low bits are (additions and products of those are known in as many bits).
function get(op,    rw, f, v) {
    known = 0; bits = 0
    if (op ~ /^\$0x[0-9a-f]+$/) { v = hexIn(substr(op, 4), opWidth); bits = known ? opWidth : 0; return v }
    if (!isRegister(op)) return 0
    rw = registerWidth(op); f = family(op)
    if (!(f in knownWidth)) return 0
    bits = knownWidth[f] < rw ? knownWidth[f] : rw
    known = bits >= rw
    return val[f] % 2 ^ bits
}
# A register written with v, of which the low b bits are known; 32-bit writes clear the
# upper half, narrower ones keep it.
function put(op, v, b,    rw, f) {
    if (!isRegister(op)) return
    rw = registerWidth(op); f = family(op)
    if (b > rw) b = rw
    if (b <= 0) { delete knownWidth[f]; return }
    v %= 2 ^ b
    if (rw >= 32) { val[f] = v; knownWidth[f] = b == rw ? 64 : b; return }
    if (b == rw && f in knownWidth && knownWidth[f] >= rw) { val[f] = val[f] - val[f] % 2 ^ rw + v; return }
    val[f] = v; knownWidth[f] = b
}
function forget(f) { delete knownWidth[f] }
function setFlags(result, w, carry, overflow) {
    flagsKnown = 1; ZF = result == 0; SF = result >= 2 ^ (w - 1); CF = carry; OF = overflow
}
function condition(cc) { # whether a jCC or setCC or cmovCC holds; known says if it can tell
    known = flagsKnown
    if (cc ~ /^(o)$/) return OF
    if (cc ~ /^(no)$/) return !OF
    if (cc ~ /^(b|c|nae)$/) return CF
    if (cc ~ /^(ae|nb|nc)$/) return !CF
    if (cc ~ /^(e|z)$/) return ZF
    if (cc ~ /^(ne|nz)$/) return !ZF
    if (cc ~ /^(be|na)$/) return CF || ZF
    if (cc ~ /^(a|nbe)$/) return !CF && !ZF
    if (cc ~ /^s$/) return SF
    if (cc ~ /^ns$/) return !SF
    if (cc ~ /^(l|nge)$/) return SF != OF
    if (cc ~ /^(ge|nl)$/) return SF == OF
    if (cc ~ /^(le|ng)$/) return ZF || SF != OF
    if (cc ~ /^(g|nle)$/) return !ZF && SF == OF
    known = 0
    return 0
}
function operands(j, list,    s, c, depth, k, count) { # split at commas outside brackets
    s = O[j]; count = 0; depth = 0; list[1] = ""
    if (s == "" || s ~ /^#/) return 0
    count = 1
    for (k = 1; k <= length(s); k++) {
        c = substr(s, k, 1)
        if (c == "(") depth++
        if (c == ")") depth--
        if (c == "," && depth == 0) list[++count] = ""
        else list[count] = list[count] c
    }
    return count
}
function leaAddress(operand,    disp, inside, part, v, sum, scale) { # lea's arithmetic
    known = 0
    if (operand ~ /%rip/ || operand !~ /^-?(0x[0-9a-f]+)?\(/) return 0
    disp = operand; sub(/\(.*/, "", disp)
    inside = operand; sub(/^[^(]*\(/, "", inside); sub(/\)$/, "", inside)
    split(inside, part, ",")
    sum = 0
    if (disp != "") { sum = hexIn(substr(disp, disp ~ /^-/ ? 4 : 3), 64); if (disp ~ /^-/) sum = -sum }
    if (part[1] != "") { v = get(part[1]); if (!known) return 0; sum += v }
    if (part[2] != "") { v = get(part[2]); if (!known) return 0; scale = part[3] == "" ? 1 : part[3] + 0; sum += v * scale }
    known = 1
    return sum
}
function widthOf(j, op, count,    k, w, m) {
    for (k = count; k >= 1; k--) if (isRegister(op[k])) return registerWidth(op[k])
    m = M[j]
    if (m ~ /b$/) return 8
    if (m ~ /w$/) return 16
    if (m ~ /l$/) return 32
    if (m ~ /q$/) return 64
    return 32
}
function leaves(j) { # an instruction that raises an overflow, throws or leaves the function
    if (M[j] ~ /^call/ && symbol[j] ~ /(RaiseOverflow|__throw|_Unwind_Resume|abort|terminate|__stack_chk_fail)/) return 1
    if (M[j] == "jmp" && T[j] == "") return 1
    if (M[j] ~ /^(jmp|j[a-z]+)$/ && T[j] != "" && !(T[j] in at)) return 1
    return M[j] ~ /^(ud2|hlt|int3)$/
}
# Runs instruction pc; sets following (0 at the return) or stuck with why it cannot go on.
function Step(pc,    op, count, w, a, b, ab, lb, r, m, base, s, rw, i, taken) {
    m = M[pc]; count = operands(pc, op)
    w = widthOf(pc, op, count); opWidth = w
    following = pc + 1
    if (m ~ /^j/ || m ~ /^call/ || m ~ /^ret/) {
        if (m ~ /^ret/) { following = 0; return }
        if (m ~ /^j/ && m != "jmp") {
            if (T[pc] == "") { stuck = "cannot follow " text[pc] " at 0x" bare(A[pc]); return }
            taken = condition(substr(m, 2))
            if (!known) taken = leaves(pc + 1) ? 1 : 0
            if (!taken) return
        }
        if (leaves(pc)) { stuck = "reaches " (symbol[pc] != "" ? symbol[pc] : text[pc]) " at 0x" bare(A[pc]) " (an overflow, a throw or a jump out of the counting)"; return }
        if (m ~ /^call/) {
            callsRan[pc]++
            forget("ax"); forget("cx"); forget("dx"); forget("r8"); forget("r9"); forget("r10"); forget("r11")
            flagsKnown = 0
            return
        }
        following = at[T[pc]]
        return
    }
    base = m
    if (base !~ /^(mov|movabs|movz..|movs..|cltq|cwtl|cltd|cqto|cwtd|lea|add|sub|and|or|xor|cmp|test|inc|dec|neg|not|imul|shr|shl|sal|sar|ror|rol|push|pop|set..?|cmov..?)$/ && base ~ /[bwlq]$/)
        base = substr(base, 1, length(base) - 1)
    if (base == "mov" || base == "movabs") { a = get(op[1]); put(op[2], a, bits); return }
    if (base ~ /^mov[zs]/ && base !~ /^movs[bwdq]?$/) {
        s = isRegister(op[1]) ? registerWidth(op[1]) : (substr(base, 5, 1) == "b" ? 8 : substr(base, 5, 1) == "w" ? 16 : 32)
        opWidth = s; a = get(op[1]); ab = bits
        rw = registerWidth(op[2])
        if (known && substr(base, 4, 1) == "s") { a = wrapped(signed(a, s), rw); ab = known ? rw : 0 }
        else if (known) ab = rw
        put(op[2], a, ab); return
    }
    if (base == "cwtl" || base == "cltq") {
        s = base == "cwtl" ? 16 : 32; opWidth = s
        a = get(s == 16 ? "%ax" : "%eax"); ab = bits
        if (known) { a = wrapped(signed(a, s), 2 * s); ab = known ? 2 * s : 0 }
        put(s == 16 ? "%eax" : "%rax", a, ab); return
    }
    if (base == "cltd" || base == "cqto" || base == "cwtd") {
        s = base == "cwtd" ? 16 : base == "cltd" ? 32 : 64; opWidth = s
        a = get(s == 16 ? "%ax" : s == 32 ? "%eax" : "%rax")
        put(s == 16 ? "%dx" : s == 32 ? "%edx" : "%rdx", a >= 2 ^ (s - 1) ? 2 ^ s - 1 : 0, known && s <= 32 ? s : 0); return
    }
    if (base == "lea") { a = leaAddress(op[1]); ab = 0; if (known) { a = wrapped(a, registerWidth(op[2])); ab = known ? 64 : 0 }; put(op[2], a, ab); return }
    if (base == "push" || base == "nop" || base == "endbr64" || base == "endbr32") return
    if (base == "pop") { put(op[1], 0, 0); return }
    if (base ~ /^set/) { r = condition(substr(base, 4)); put(op[1], r ? 1 : 0, known ? 8 : 0); return }
    if (base ~ /^cmov/) { r = condition(substr(base, 5)); if (!known) put(op[2], 0, 0); else if (r) { a = get(op[1]); put(op[2], a, bits) }; return }
    if (base ~ /^(add|sub|cmp|and|or|xor|test)$/ && count == 2) {
        if ((base == "xor" || base == "sub") && op[1] == op[2] && isRegister(op[1])) { put(op[2], 0, 64); setFlags(0, w, 0, 0); return }
        a = get(op[1]); ab = bits; b = get(op[2]); lb = bits < ab ? bits : ab
        if (lb < w) { # known in its low bits at most: no flags
            flagsKnown = 0
            if (base == "cmp" || base == "test") return
            if (lb == 0) { put(op[2], 0, 0); return }
            r = base == "add" ? (a % 2 ^ lb + b % 2 ^ lb) % 2 ^ lb : base == "sub" ? (b % 2 ^ lb - a % 2 ^ lb + 2 ^ lb) % 2 ^ lb : bitwise(a % 2 ^ lb, b % 2 ^ lb, base, lb)
            put(op[2], r, lb); return
        }
        if (base == "add") { r = (a + b) % 2 ^ w; setFlags(r, w, a + b >= 2 ^ w, signed(a, w) + signed(b, w) != signed(r, w)) }
        else if (base == "sub" || base == "cmp") { r = (b - a + 2 ^ w) % 2 ^ w; setFlags(r, w, b < a, signed(b, w) - signed(a, w) != signed(r, w)) }
        else { r = bitwise(a, b, base == "test" ? "and" : base, w); setFlags(r, w, 0, 0) }
        if (base != "cmp" && base != "test") put(op[2], r, 64)
        return
    }
    if (base ~ /^(inc|dec|neg|not)$/ && count == 1) {
        b = get(op[1]); lb = bits
        if (!known) {
            if (base != "not") flagsKnown = 0
            if (lb == 0) { put(op[1], 0, 0); return }
            r = base == "inc" ? b + 1 : base == "dec" ? b - 1 + 2 ^ lb : base == "neg" ? 2 ^ lb - b : 2 ^ lb - 1 - b
            put(op[1], r % 2 ^ lb, lb); return
        }
        if (base == "inc") { r = (b + 1) % 2 ^ w; s = CF; setFlags(r, w, s, signed(b, w) + 1 != signed(r, w)) }
        else if (base == "dec") { r = (b - 1 + 2 ^ w) % 2 ^ w; s = CF; setFlags(r, w, s, signed(b, w) - 1 != signed(r, w)) }
        else if (base == "neg") { r = (2 ^ w - b) % 2 ^ w; setFlags(r, w, b != 0, b == 2 ^ (w - 1)) }
        else r = 2 ^ w - 1 - b
        put(op[1], r, 64)
        return
    }
    if (base == "imul" && count >= 2) { # the low bits of a product, from the low bits of its factors
        a = get(op[1]); ab = bits; b = get(op[2]); lb = bits < ab ? bits : ab
        flagsKnown = 0
        if (lb == 0) { put(op[count], 0, 0); return }
        r = product(a % 2 ^ lb, b % 2 ^ lb, lb); put(op[count], r, known ? lb : 0); return
    }
    if (base ~ /^(shr|shl|sal|sar|ror|rol)$/) {
        s = 1
        if (count == 2) { opWidth = 8; s = get(op[1]); if (!known) { put(op[2], 0, 0); flagsKnown = 0; return } }
        opWidth = w; b = get(op[count]); flagsKnown = 0
        if (!known) { put(op[count], 0, 0); return }
        s %= w == 64 ? 64 : 32
        if (base == "shr") r = int(b / 2 ^ s)
        else if (base == "sar") r = wrapped(int(signed(b, w) / 2 ^ s) - (signed(b, w) < 0 && signed(b, w) % 2 ^ s != 0), w)
        else if (base == "shl" || base == "sal") r = wrapped(b * 2 ^ s, w)
        else {
            for (i = 0; i < s % w; i++) b = base == "ror" ? int(b / 2) + (b % 2) * 2 ^ (w - 1) : (b * 2) % 2 ^ w + int(b / 2 ^ (w - 1))
            r = b; known = 1
        }
        put(op[count], r, known ? 64 : 0); return
    }
    # anything else: what it writes, a register, holds nothing known, nor do the flags
    if (count >= 1) put(op[count], 0, 0)
    flagsKnown = 0
}
function stateOf(list,    k, s, f) {
    s = flagsKnown ? ZF SF CF OF : "-"
    for (k = 1; k <= list[0]; k++) { f = list[k]; s = s "," (f in knownWidth ? knownWidth[f] ":" val[f] : "?") }
    return s
}
# Follows the function from its entry; counts into ran[] and callsRan[]; 1 when it reached
# its return, else 0 with stuck saying where it stopped.
function Follow(    pc, steps, memoKey, first, last, k, j, f, list, seen, entry, saved, e, op, count, before) {
    first = firstOf(innerEdge); last = innerEdge
    list[0] = 0
    for (j = first; j <= last; j++) {
        count = operands(j, op)
        for (k = 1; k <= count; k++) if (isRegister(op[k]) && !((f = family(op[k])) in seen)) { seen[f] = 1; list[++list[0]] = f }
    }
    pc = 1; steps = 0; stuck = ""
    while (pc) {
        if (++steps > 2000000) { stuck = "does not return within 2000000 instructions"; return 0 }
        if (pc >= first && pc <= last && !(entry != "")) {
            memoKey = pc "|" stateOf(list)
            if (memoKey in memoNext) { # replay the loop as it ran from this state
                for (j = first; j <= last; j++) ran[j] += memoRan[memoKey, j]
                e = memoState[memoKey]; split(e, saved, ",")
                flagsKnown = saved[1] != "-"
                if (flagsKnown) { ZF = substr(saved[1], 1, 1) + 0; SF = substr(saved[1], 2, 1) + 0; CF = substr(saved[1], 3, 1) + 0; OF = substr(saved[1], 4, 1) + 0 }
                for (k = 1; k <= list[0]; k++) {
                    f = list[k]
                    if (saved[k + 1] == "?") delete knownWidth[f]
                    else { knownWidth[f] = substr(saved[k + 1], 1, index(saved[k + 1], ":") - 1) + 0; val[f] = substr(saved[k + 1], index(saved[k + 1], ":") + 1) + 0 }
                }
                pc = memoNext[memoKey]
                continue
            }
            entry = memoKey
            for (j = first; j <= last; j++) before[j] = ran[j]
        }
        ran[pc]++
        Step(pc)
        if (stuck != "") return 0
        if (entry != "" && (following < first || following > last || following == 0)) {
            for (j = first; j <= last; j++) memoRan[entry, j] = ran[j] - before[j]
            memoState[entry] = stateOf(list); memoNext[entry] = following; entry = ""
        }
        pc = following
    }
    return 1
}
# The verdict on what the function did: its passes, its additions, and its calls through
# the pump and the progress sink (the indirect calls: one a pass, and one a text).
function FollowCounting(    j, sites, list, perPass, additionsRan, passesRan, count) {
    if (!Follow()) { print "FAIL followed from its entry, the function " stuck countAt; return 0 }
    additionsRan = ran[accumulatorStep] + 0; passesRan = ran[passStep] + 0
    sites = 0; list = ""
    for (j = 1; j <= n; j++)
        if (M[j] ~ /^call/ && O[j] ~ /^\*/ && callsRan[j] > 0) { sites++; count[sites] = callsRan[j] }
    if (sites == 2 && count[2] > count[1]) { j = count[1]; count[1] = count[2]; count[2] = j }
    for (j = 1; j <= sites; j++) list = list (j > 1 ? ", " : "") count[j]
    perPass = passesRan ? additionsRan / passesRan : 0
    ranText = sprintf("ran %d passes of %s additions (%d additions, %d steps of the inner counter), calls through the pump and the progress sink: %s", passesRan, perPass == int(perPass) ? perPass : sprintf("%.3f", perPass), additionsRan, ran[counterStep], list == "" ? "none" : list)
    if (passesRan != passes || additionsRan != passes * additions || ran[counterStep] != additionsRan || sites != 2 || count[1] != passes || count[2] != texts) {
        print "FAIL followed from its entry, the function " ranText ", not " passes " passes of " additions " additions with " passes " pumps and " texts " texts" countAt
        return 0
    }
    return 1
}
