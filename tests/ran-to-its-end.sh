#!/usr/bin/env bash
# Runs a test binary and passes only when it ran to its end: exit status 0 and, as its last
# line of the kind, the closing totals of its test framework with no failure. A binary that
# ends before its totals (the program's own immediate end, status 0, called inside the test
# process; a crash; an exit from a library) fails, whatever its status; one whose framework
# skipped every test (status 77) stays a skip.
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
[ "$status" -eq 77 ] && exit 77
last=$(sed 's/\r$//' "$output" | grep -E "$totals" | tail -n 1)
if [ -z "$last" ]; then
    echo "FAIL: $program ended with status $status before its totals: it did not run to its end"
    exit 1
fi
if [ "$status" -ne 0 ] || ! grep -qE "$clean" <<<"$last"; then
    echo "FAIL: $program ended with status $status after: $last"
    exit 1
fi
exit 0
