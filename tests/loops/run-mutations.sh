#!/usr/bin/env bash
# The measured-loops check (tools/check-workloads.sh) on tembrel-bench built with a
# workload that does a little more or less work than it says, each a change of one line:
# every row must fail, with the work it did in its report. Each mutant is compiled and
# linked by the build tree's own commands (its compiler, flags and link-time
# optimisation), into a folder of its own; the build tree is not touched.
#   run-mutations.sh BUILD-DIRECTORY
# Prints "ok - ..." or "not ok - ..." per row; exits non-zero when a row failed.
set -u -o pipefail
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: run-mutations.sh BUILD-DIRECTORY}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

rows=(
    # name | source file | edit (sed) | reported by the check (each phrase)
    "31,999 additions a pass: >= for >, so jg for jge|integerworkloads.cpp|s/if (inner > lastAddition)/if (inner >= lastAddition)/|ran 200 passes of 31999 additions|the accumulator's addition ran 6399800 times"
    "32,001 additions a pass: the inner counter from 0|integerworkloads.cpp|s/for (T inner = one;;)/for (T inner = 0;;)/|ran 200 passes of 32001 additions|the accumulator's addition ran 6400200 times"
    "199 passes: >= for >|integerworkloads.cpp|s/if (pass > lastPass)/if (pass >= lastPass)/|ran 199 passes of 32000 additions|the pass counter's 199; 199 pumps, 19 progress texts"
    "201 passes: the pass counter from 0|integerworkloads.cpp|s/for (T pass = one;;)/for (T pass = 0;;)/|ran 201 passes of 32000 additions|the pass counter's 201; 201 pumps, 21 progress texts"
    "an overflow of the accumulator ends the pass quietly: a jo past the loop|integerworkloads.cpp|s/accumulator = AddChecked(accumulator, one);/if (!AddsWithoutOverflow(accumulator, one, accumulator)) break;/|0 inner loops of two 16-bit additions of 1, each with a test of its overflow|no test of the overflow that reaches RaiseOverflow after: "
    "an overflow of the pass counter ends the call quietly: a jo to the return|integerworkloads.cpp|s/pass = AddChecked(pass, one);/if (!AddsWithoutOverflow(pass, one, pass)) return;/|the pass counter does not step by a 16-bit addition of 1 with a test of its overflow|the pass counter does not step by a 32-bit addition of 1 with a test of its overflow"
    "the accumulator's addition untested, wrapping around|integerworkloads.cpp|s/accumulator = AddChecked(accumulator, one);/accumulator = T(accumulator + one);/|0 inner loops of two 16-bit additions of 1, each with a test of its overflow|0 inner loops of two 32-bit additions of 1, each with a test of its overflow"
    "Variants: 31,999 additions a pass|variantworkload.cpp|s/MakeI2(AdditionsPerPass)/MakeI2(AdditionsPerPass - 1)/|6399800 calls of VariantAdd|-VariantAdd 6400000"
    "Variants: 201 passes|variantworkload.cpp|s/MakeI2(1), MakeI2(PassCount)/MakeI2(0), MakeI2(PassCount)/|6432000 calls of VariantAdd; 201 pumps, 21 progress texts|-VariantLoopStart 201"
)

# The build tree's commands that make tembrel-bench out of the workload FILE.
commands=$(cd "$build" && ninja -t commands bin/tembrel-bench) || { echo "not ok - no ninja commands for bin/tembrel-bench in $build"; exit 1; }
object_of() { echo "workloads/CMakeFiles/workloads.dir/$1.o"; }

passed=0
failed=0
for row in "${rows[@]}"; do
    IFS='|' read -r name file edit first second <<<"$row"
    object=$(object_of "$file")
    compile=$(grep -F -- "-c $source/workloads/$file" <<<"$commands")
    archive=$(grep -F "libworkloads.a" <<<"$commands" | grep -F "$object")
    link=$(grep -F -- "-o bin/tembrel-bench " <<<"$commands")
    mutant=$work/mutant
    rm -rf "$mutant" && mkdir -p "$mutant"
    sed -e "$edit" "$source/workloads/$file" >"$mutant/$file"
    if cmp -s "$source/workloads/$file" "$mutant/$file"; then
        echo "not ok - $name (the edit changed nothing in $file)"
        failed=$((failed + 1))
        continue
    fi
    compile=${compile//" -MD -MT $object -MF $object.d"/}
    compile=${compile//"-o $object -c $source/workloads/$file"/"-o $mutant/$file.o -c $mutant/$file"}
    archive=${archive//"workloads/libworkloads.a"/"$mutant/libworkloads.a"}
    archive=${archive//"$object"/"$mutant/$file.o"}
    link=${link//"workloads/libworkloads.a"/"$mutant/libworkloads.a"}
    link=${link//"-o bin/tembrel-bench "/"-o $mutant/tembrel-bench "}
    if ! (cd "$build" && sh -c "$compile" && sh -c "$archive" && sh -c "$link") >"$mutant/build.log" 2>&1; then
        echo "not ok - $name (the mutant did not build:)"
        cat "$mutant/build.log"
        failed=$((failed + 1))
        continue
    fi
    # the mutant as both binaries: the window's code is the bench's, so all of it counted
    bash "$source/tools/check-workloads.sh" "$mutant/tembrel-bench" "$mutant/tembrel-bench" >"$mutant/check.log" 2>&1
    status=$?
    if [ "$status" -ne 0 ] && grep -qF -- "$first" "$mutant/check.log" && grep -qF -- "$second" "$mutant/check.log"; then
        echo "ok - $name: $(grep -m1 '^FAIL' "$mutant/check.log" | cut -c1-220)"
        passed=$((passed + 1))
    else
        echo "not ok - $name (expected a failure reporting \"$first\" and \"$second\"; status $status:)"
        grep -v '^\(long\|short\|variant\|Variant[A-Za-z]*\), ' "$mutant/check.log"
        failed=$((failed + 1))
    fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
