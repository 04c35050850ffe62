#!/usr/bin/env bash
# Plants each fault of this folder in a copy of the checkout, builds it and runs the tests
# that must catch it: each of them must FAIL, neither pass nor give no verdict (a skip).
# The copy and its build are made once, in SCRATCH (default: a new temporary folder), and
# each fault is taken back out before the next goes in.
#
#   bash tests/faults/check-planted-faults.sh [--under slow|busy] [--keep SCRATCH]
#
# With --under, the tests run on a slow or busy machine (tests/e2e/under-condition.sh),
# the builds as the machine is: a planted fault must fail there too.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
usage="usage: bash tests/faults/check-planted-faults.sh [--under slow|busy] [--keep SCRATCH]"

# The fault, and the CTest tests (a regular expression of their names) that must fail on it.
faults=(
    "end-waits-for-the-runs.patch" '^(e2e_window_ending_in_run|tst_window)$'
    "variants-progress-only-at-the-end.patch" '^(e2e_window_progress)$'
    "progress-texts-off.patch" '^(e2e_window_progress)$'
    "figure-of-seconds-cut-short.patch" '^(e2e_window_figures_c)$'
    "seventh-run-let-in.patch" '^(e2e_window_widening|tst_window)$'
    "accessibility-calls-unchecked.patch" '^(e2e_accessibility_messages)$'
    "interrupted-runs-summarised.patch" '^(e2e_window_interrupted_runs|tst_window)$'
    "window-stays-during-handover.patch" '^(e2e_window_clipboard_manager_hangs)$'
    "refused-copy-taken-as-done.patch" '^(e2e_window_copy_refused)$'
    "bus-waited-for-without-bound.patch" '^(e2e_bus_start)$'
)

scratch=
under=()
while [ $# -gt 0 ]; do
    case "$1" in
        --keep) scratch=${2:?--keep takes a folder}; mkdir -p "$scratch"; shift 2 ;;
        --under) under=(bash "$top/tests/e2e/under-condition.sh" "${2:?--under takes slow or busy}"); shift 2 ;;
        *) echo "$usage" >&2; exit 2 ;;
    esac
done
if [ -z "$scratch" ]; then
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/tembrel-faults.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
fi

# The checkout as it is, uncommitted changes too, without its build folders.
tar -C "$top" --exclude='./build' --exclude='./build-*' --exclude='./.git' -cf - . | tar -C "$scratch" -xf -
cmake -S "$scratch" --preset release >"$scratch/configure.log" 2>&1 \
    || { tail -n 20 "$scratch/configure.log"; echo "the copy does not configure" >&2; exit 1; }

survived=()
for ((i = 0; i < ${#faults[@]}; i += 2)); do
    fault=${faults[i]} tests=${faults[i + 1]}
    echo "== $fault"
    patch -d "$scratch" -p1 --quiet <"$here/$fault"
    if ! cmake --build "$scratch/build" >"$scratch/build.log" 2>&1; then
        tail -n 20 "$scratch/build.log"
        echo "$fault: the copy with the fault does not build" >&2
        exit 1
    fi
    # Every test named must have run and failed: a pass or a skip lets the fault through.
    "${under[@]}" ctest --test-dir "$scratch/build" -R "$tests" --output-junit "$scratch/junit.xml" \
        >"$scratch/ctest.log" 2>&1 || true
    verdicts=$(python3 - "$scratch/junit.xml" <<'PYTHON'
import sys
import xml.etree.ElementTree as ElementTree
for case in ElementTree.parse(sys.argv[1]).getroot().iter("testcase"):
    if case.get("name").startswith("locale_"):
        continue
    failed = case.get("status") == "fail" or case.find("failure") is not None
    skipped = case.get("status") in ("notrun", "disabled") or case.find("skipped") is not None
    print(case.get("name"), "failed" if failed else "skipped" if skipped else "passed")
PYTHON
)
    echo "${verdicts:-no test ran}" | sed 's/^/  /'
    if [ -z "$verdicts" ] || grep -qv ' failed$' <<<"$verdicts"; then
        survived+=("$fault")
        cp "$scratch/ctest.log" "$scratch/${fault%.patch}.ctest.log"
    fi
    patch -d "$scratch" -p1 -R --quiet <"$here/$fault"
done

if [ ${#survived[@]} -gt 0 ]; then
    echo "Faults that a test let through: ${survived[*]}"
    exit 1
fi
echo "Every planted fault failed the tests that guard against it."
