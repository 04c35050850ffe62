#!/usr/bin/env bash
# The loop check (tools/loops.awk) on the disassembly of workloads as GCC and Clang have
# laid them out, the faults it is there to find among them: each case names a fixture,
# an optional edit of it, the check, the verdict and a phrase of what it must report.
# The integer workloads are held to 200 passes of 32000 additions and 20 texts a call.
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
