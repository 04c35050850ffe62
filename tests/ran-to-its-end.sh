#!/usr/bin/env bash
# Runs a test binary and passes only when it ran to its end: exit status 0 and, as its last
# line of the kind, the closing totals of its test framework with no failure. A binary that
# ends before its totals (the program's own immediate end, status 0, called inside the test
# process; a crash; an exit from a library) fails, whatever its status, but for status 77
# there: a skip before any test ran (tools/wine-run.sh's, without 32-bit Wine). After the
# totals, 77 is a failure too: QtTest's exit status is its count of failed tests.
#
#   ran-to-its-end.sh qtest|doctest COMMAND [ARGUMENT...]
set -uo pipefail
if [ $# -lt 2 ]; then
    echo "usage: $0 qtest|doctest COMMAND [ARGUMENT...]" >&2
    exit 2
fi
case $1 in
    # "Totals: 12 passed, 0 failed, 1 skipped, 0 blacklisted, 345ms"
    qtest) totals='^Totals: [0-9]+ passed, [0-9]+ failed'; clean='^Totals: [0-9]+ passed, 0 failed,' ;;
    # "[doctest] Status: SUCCESS!"
    doctest) totals='^\[doctest\] Status: '; clean='^\[doctest\] Status: SUCCESS!' ;;
    *) echo "$0: no such framework: $1" >&2; exit 2 ;;
esac
shift
# The test binary, by its name, also when an emulator runs it: the last word that is no option.
program=
for word in "$@"; do
    case $word in -*) ;; *) program=$(basename -- "$word") ;; esac
done
output=$(mktemp)
trap 'rm -f "$output"' EXIT
"$@" 2>&1 | tee "$output"
status=${PIPESTATUS[0]}
last=$(sed 's/\r$//' "$output" | grep -E "$totals" | tail -n 1)
if [ -z "$last" ]; then
    [ "$status" -eq 77 ] && exit 77
    echo "FAIL: $program ended with status $status before its totals: it did not run to its end"
    exit 1
fi
if [ "$status" -ne 0 ] || ! grep -qE "$clean" <<<"$last"; then
    echo "FAIL: $program ended with status $status after: $last"
    exit 1
fi
exit 0
