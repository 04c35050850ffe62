#!/usr/bin/env bash
# tembrel-bench's first timed call costs what the ones after it cost: what the program
# loads once (the multimedia timer's DLL, tens of milliseconds under Wine) lies before it.
# With --workload=long --calls=4 --micros, the first call's microseconds are within 1.5
# times the median of the other three.
#
#   check-first-call.sh RUNTIME-DIR... -- COMMAND...
#
# RUNTIME-DIR: a folder of DLLs the program needs (the compiler's runtime), put on
# WINEPATH. COMMAND: what runs tembrel-bench.exe (the emulator, then the program).
#
# A timing premise on a shared machine: each attempt compares the calls of one run side by
# side. Its three later calls must lie within 1.25 times of each other, or the machine
# disturbed the run and the attempt is made again, up to 6 in all. Noise only makes a call
# slower, so one undisturbed attempt whose first call is in bounds is a pass; 3 undisturbed
# attempts whose first call is not are a failure; anything else is no verdict (exit status
# 77, with the reason).
set -u -o pipefail

dirs=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    dirs+=("$1")
    shift
done
if [ $# -lt 2 ] || [ ${#dirs[@]} -eq 0 ]; then
    echo "usage: $0 RUNTIME-DIR... -- COMMAND..." >&2
    exit 2
fi
shift
WINEPATH=$(IFS=';' && echo "${dirs[*]}")
export WINEPATH

attempts=6
undisturbed=0
for attempt in $(seq 1 $attempts); do
    out=$("$@" --workload=long --calls=4 --micros)
    status=$?
    out=${out//$'\r'/} # Windows ends its text lines with CR LF
    if [ $status -eq 77 ]; then
        echo "$out"
        exit 77 # the emulator cannot run the program here, and has said why
    fi
    if [ $status -ne 0 ]; then
        echo "FAIL: exit status $status; output:"
        echo "$out"
        exit 1
    fi
    # "first median lowest highest" of the calls' microseconds, or nothing when the output
    # is not four lines of a figure, a tab and a whole number.
    read -r first median lowest highest < <(awk -F'\t' '
        NF != 2 || $2 !~ /^[0-9]+$/ { bad = 1 }
        { micros[NR] = $2 + 0 }
        END {
            if (bad || NR != 4) exit
            n = 0
            for (i = 2; i <= 4; ++i) later[++n] = micros[i]
            for (i = 1; i <= 3; ++i) for (j = i + 1; j <= 3; ++j)
                if (later[j] < later[i]) { t = later[i]; later[i] = later[j]; later[j] = t }
            print micros[1], later[2], later[1], later[3]
        }' <<<"$out")
    if [ -z "${first:-}" ]; then
        echo "FAIL: not four timed calls:"
        echo "$out"
        exit 1
    fi
    echo "attempt $attempt: first call $first us; the others $lowest to $highest us, median $median"
    if [ $((highest * 4)) -gt $((lowest * 5)) ]; then
        echo "  disturbed: the later calls differ by more than 1.25 times"
        continue
    fi
    undisturbed=$((undisturbed + 1))
    if [ $((first * 2)) -le $((median * 3)) ]; then
        echo "PASS: the first call within 1.5 times the median of the others"
        exit 0
    fi
    if [ $undisturbed -ge 3 ]; then
        echo "FAIL: in $undisturbed undisturbed runs the first call took over 1.5 times the others"
        exit 1
    fi
done
echo "Skipped, no verdict: the machine disturbed $((attempts - undisturbed)) of $attempts runs; $undisturbed undisturbed are too few to tell"
exit 77
