#!/usr/bin/env bash
# The loop check (tools/loops.awk) on the disassembly of workloads as GCC and Clang have
# laid them out, the faults it is there to find among them: each case names a fixture,
# an optional edit of it, the check, the verdict and a phrase of what it must report.
# The integer workloads are held to 200 passes of 32000 additions and 20 texts a call.
# GCC's fixtures end, as check-workloads.sh gives each function, with the heading of the
# function's cold part and its call of RaiseOverflow (here, as GCC puts it, its first).
# Prints "ok - ..." or "not ok - ..." per case; exits non-zero when a case failed.
set -u -o pipefail
here=$(cd "$(dirname "$0")" && pwd)
loops=$here/../../tools/loops.awk
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cases=(
    # name | fixture | edit (sed) | check | verdict | reported
    "GCC's Short loop|gcc-short.s||short|ok|add \$0x1,%dx; jo"
    "GCC's Long loop|gcc-long.s||long|ok|add \$0x1,%edx; jo"
    "Clang's Short loop, inc and a compare of registers|clang-short.s||short|ok|inc %dx; jo"
    "text conversion inlined with a loop of its own|gcc-lto-short-inlined-text.s||short|ok|pass counter: add \$0x1,%bx; jno"
    "Short bound test widened to 32 bits|clang-short-widened-compare.s||short|FAIL|movswl %ax,%edx; cmp \$0x7d00,%edx"
    "the Long loop is no 16-bit loop|gcc-long.s||short|FAIL|0 inner loops"
    "an addition without its overflow branch|gcc-short.s|/add    \$0x1,%dx/{n;d}|short|FAIL|0 inner loops"
    # the branch after each addition: jo to the call of RaiseOverflow, or jno with it next
    "GCC: jo to the start of the cold part, its call of RaiseOverflow|gcc-short.s||short|ok|add \$0x1,%dx; jo 2341"
    "GCC: jo to a jump to the cold part|gcc-short.s||short|ok|add \$0x1,%ax; jo 4003"
    "GCC: the pass counter's jno, then a jump to the cold part|gcc-short.s||short|ok|pass counter: add \$0x1,%bx; jno 3f40"
    "Clang: jo to the call of RaiseOverflow in the function|clang-short.s||short|ok|inc %dx; jo 4fbe; inc %cx; jo 4fbe"
    "MinGW-w64 for x86_64: the pass counter's jno, then the call of RaiseOverflow|gcc-short.s|s/3fa3:\tjmp    2341 <RunShortWorkload \[clone .cold\]>/3fa3:\tcall   2572 <RaiseOverflow()>/|short|ok|pass counter: add \$0x1,%bx; jno 3f40"
    "jne for jo: a branch on another condition|gcc-short.s|s/3f8c:\tjo /3f8c:\tjne/|short|FAIL|no test of the overflow that reaches RaiseOverflow after: add \$0x1,%dx; jne 2341"
    "jb for jo: the carry, an unsigned overflow|gcc-short.s|s/3f8c:\tjo /3f8c:\tjb /|short|FAIL|no test of the overflow that reaches RaiseOverflow after: add \$0x1,%dx; jb 2341"
    "jmp for jo: no test at all|gcc-short.s|s/3f8c:\tjo /3f8c:\tjmp/|short|FAIL|no test of the overflow that reaches RaiseOverflow after: add \$0x1,%dx; jmp 2341"
    "jno for jo, with the next addition after it|clang-short.s|s/4f93:\tjo /4f93:\tjno/|short|FAIL|no test of the overflow that reaches RaiseOverflow after: inc %dx; jno 4fbe"
    "a jo on the accumulator added in 32 bits|gcc-short.s|s/add    \$0x1,%dx/add    \$0x1,%edx/|short|FAIL|loop at 0x0000000000003f9b: add \$0x1,%edx; jo 2341; add \$0x1,%ax"
    "a test between the addition and its jo, whose flags the jo reads|clang-short.s|/4f90:\tinc    %dx/a\    4f92:\ttest   %dx,%dx|short|FAIL|no test of the overflow that reaches RaiseOverflow after: inc %dx; test %dx,%dx"
    "a jo to the next instruction|gcc-short.s|s/jo     2341 <RunShortWorkload \[clone .cold\]>/jo     3f92 <RunShortWorkload+0x72>/|short|FAIL|no test of the overflow that reaches RaiseOverflow after: add \$0x1,%dx; jo 3f92"
    "a jo back to the loop's start|gcc-short.s|s/jo     2341 <RunShortWorkload \[clone .cold\]>/jo     3f88 <RunShortWorkload+0x68>/|short|FAIL|no test of the overflow that reaches RaiseOverflow after: add \$0x1,%dx; jo 3f88"
    "a jo to the return, which ends the call quietly|gcc-short.s|s/jo     2341 <RunShortWorkload \[clone .cold\]>/jo     3fec <RunShortWorkload+0xcc>/|short|FAIL|no test of the overflow that reaches RaiseOverflow after: add \$0x1,%dx; jo 3fec"
    "a jo into the cold part past its call of RaiseOverflow|gcc-short.s|s/jo     2341 <RunShortWorkload \[clone .cold\]>/jo     2346 <RunShortWorkload [clone .cold]+0x5>/|short|FAIL|no test of the overflow that reaches RaiseOverflow after: add \$0x1,%dx; jo 2346"
    "a jo to a jump back into the loop|gcc-short.s|s/4003:\tjmp    2341 <RunShortWorkload \[clone .cold\]>/4003:\tjmp    3f88 <RunShortWorkload+0x68>/|short|FAIL|no test of the overflow that reaches RaiseOverflow after: add \$0x1,%ax; jo 4003"
    "a cold part that starts with another call|gcc-short.s|s/call   2572 <RaiseOverflow()>/call   2070 <std::__throw_bad_function_call()@plt>/|short|FAIL|no test of the overflow that reaches RaiseOverflow after: add \$0x1,%dx; jo 2341; add \$0x1,%ax; jo 4003"
    "Clang: jo to a call of another function|clang-short.s|s/call   5808 <RaiseOverflow()>/call   5808 <abort@plt>/|short|FAIL|no test of the overflow that reaches RaiseOverflow after: inc %dx; jo 4fbe; inc %cx; jo 4fbe"
    "the pass counter's jno with no call of RaiseOverflow after it|gcc-short.s|s/3fa3:\tjmp    2341 <RunShortWorkload \[clone .cold\]>/3fa3:\tjmp    3f40 <RunShortWorkload+0x20>/|short|FAIL|the pass counter does not step by a 16-bit addition of 1 with a test of its overflow and compare in 16 bits; found add \$0x1,%bx; jno 3f40"
    "the pass counter stepped in 32 bits|gcc-short.s|s/add    \$0x1,%bx/add    \$0x1,%ebx/|short|FAIL|add \$0x1,%ebx"
    "GCC's Variants loop|gcc-variant.s||variant|ok|12 instructions"
    "Variant operations inlined|clang-thinlto-variant-inlined.s||variant|FAIL|0 loops"
    "a clone of VariantAdd|gcc-variant.s|s/<VariantAdd(Variant const&, Variant)>/<VariantAdd(Variant const\&, Variant) [clone .constprop.0]>/|variant|FAIL|[clone .constprop.0]"
    "where the Short loop lies|gcc-short.s||short|ok|inner loop at 0x3f88, offset 8 of its 64-byte line, 21 bytes"
    "the Short loop across a 64-byte line|gcc-short-line-crossed.s||short|FAIL|at 0xdfb8, offset 56 of its 64-byte line, 21 bytes"
    "where the Variants loop lies|gcc-variant.s||variant|ok|at 0x41c0, offset 0 of its 64-byte line, 44 bytes"
    "VariantAdd's fast path in one line|gcc-variant-add.s||hotpath|ok|9 instructions at 0x4580, offset 0 of its 64-byte line, 35 bytes"
    "VariantLoopNext's fast path across a line|gcc-variant-loop-next-line-crossed.s||hotpath|FAIL|at 0x4510, offset 16 of its 64-byte line, 60 bytes"
    "i686: a fast path longer than a line, from a line's start|mingw-i686-variant-loop-next.s||hotpath|ok|at 0x424a00, offset 0 of its 64-byte line, 68 bytes, over 2 lines"
    "nothing after the fast path to tell its end|gcc-variant-add.s|/ret/q|hotpath|FAIL|of unknown length"
    # followed from the entry: the work done, whatever the branch conditions and bounds
    "GCC's Short loop does the work|gcc-short.s||short|ok|ran 200 passes of 32000 additions (6400000 additions, 6400000 steps of the inner counter), calls through the pump and the progress sink: 200, 20"
    "Clang's rotated Short loop does the work|clang-short.s||short|ok|ran 200 passes of 32000 additions (6400000 additions, 6400000 steps of the inner counter), calls through the pump and the progress sink: 200, 20"
    "the text conversion inlined does the work|gcc-lto-short-inlined-text.s||short|ok|ran 200 passes of 32000 additions (6400000 additions, 6400000 steps of the inner counter), calls through the pump and the progress sink: 200, 20"
    "jg for jge: 31,999 additions a pass|gcc-short.s|s/jge    3f88/jg     3f88/|short|FAIL|ran 200 passes of 31999 additions (6399800 additions"
    "Clang's loop, jl for jle: 31,999 additions a pass|clang-short.s|s/jle    4f90/jl     4f90/|short|FAIL|ran 200 passes of 31999 additions (6399800 additions"
    "the inner counter from 0: 32,001 additions a pass|gcc-long.s|s/mov    \$0x1,%eax/mov    \$0x0,%eax/|long|FAIL|ran 200 passes of 32001 additions (6400200 additions"
    "a bound of 199 passes in a register|gcc-short.s|s/mov    \$0xc8,%r13d/mov    \$0xc7,%r13d/|short|FAIL|ran 199 passes of 32000 additions (6368000 additions, 6368000 steps of the inner counter), calls through the pump and the progress sink: 199, 19"
    "the pass counter from 0: 201 passes|gcc-long.s|s/mov    \$0x1,%ebx/xor    %ebx,%ebx/|long|FAIL|ran 201 passes of 32000 additions (6432000 additions, 6432000 steps of the inner counter), calls through the pump and the progress sink: 201, 21"
    "a progress text every pass|gcc-short.s|s/jbe    3fb0/jmp    3fb0/|short|FAIL|calls through the pump and the progress sink: 200, 200"
    "an accumulator that overflows|gcc-short.s|s/xor    %edx,%edx/mov    \$0x7fff,%edx/|short|FAIL|reaches RunShortWorkload [clone .cold] at 0x3f8c"
)

passed=0
failed=0
for row in "${cases[@]}"; do
    IFS='|' read -r name fixture edit check verdict reported <<<"$row"
    sed -e "$edit" "$here/$fixture" >"$work/function.s"
    case $check in
    short) options=(-v check=integer -v width=16 -v passes=200 -v additions=32000 -v texts=20) ;;
    long) options=(-v check=integer -v width=32 -v passes=200 -v additions=32000 -v texts=20) ;;
    variant) options=(-v check=variant) ;;
    hotpath) options=(-v check=hotpath) ;;
    esac
    result=$(awk "${options[@]}" -f "$loops" "$work/function.s")
    if [ "${result%% *}" = "$verdict" ] && [[ $result == *"$reported"* ]]; then
        echo "ok - $name"
        passed=$((passed + 1))
    else
        echo "not ok - $name (expected $verdict with \"$reported\", got: $result)"
        failed=$((failed + 1))
    fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
