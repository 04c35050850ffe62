#!/usr/bin/env bash
# tembrel-bench's lines and failures as its manual page says: '.' in every figure whatever
# the regional settings, and a failure of its own under its own name.
#
#   check-name-and-point.sh TEMBREL-BENCH FAILING-CLOCK.SO
#
# Prints "ok - ..." or "not ok - ... (details)" per row; exits non-zero when one failed.
set -u -o pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 TEMBREL-BENCH FAILING-CLOCK.SO" >&2
    exit 2
fi
bench=$1 failing_clock=$2
failed=0
say() { # verdict, row, details
    if [ "$1" = ok ]; then echo "ok - $2"; else echo "not ok - $2 ($3)"; failed=1; fi
}

# In a locale with a decimal comma, and in one with none at all (LOCPATH: the tests' own).
for locale in de_DE.UTF-8 xx_NOPOINT.UTF-8; do
    row="figures with '.' under LC_ALL=$locale"
    output=$(LC_ALL=$locale "$bench" --workload=short --calls=2 2>&1)
    status=$?
    if [ $status -eq 0 ] && printf '%s\n' "$output" | grep -Eqvx '[0-9]*\.[0-9]{3} seconds'; then
        say "not ok" "$row" "status 0, but: $output"
    elif [ $status -eq 0 ] && [ "$(printf '%s\n' "$output" | wc -l)" -eq 2 ]; then
        say ok "$row"
    else
        say "not ok" "$row" "status $status: $output"
    fi
done

# A clock that cannot be read ends it, under its own name. ASan's runtime would refuse a
# library preloaded before it.
row="a failure under its own name"
output=$(ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=$failing_clock "$bench" --workload=long --calls=1 2>&1 >/dev/null)
status=$?
expected="tembrel-bench: the monotonic clock cannot be read"
if [ $status -eq 1 ] && [ "$output" = "$expected" ]; then
    say ok "$row"
else
    say "not ok" "$row" "status $status, standard error: $output; expected status 1 and: $expected"
fi
exit $failed
