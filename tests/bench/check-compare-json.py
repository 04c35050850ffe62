#!/usr/bin/python3
"""Google Benchmark's compare.py (Debian's libbenchmark-tools) compares the files of
tembrel-bench --format=json as they are written: 9 calls of the variant workload against
9 more, each call a repetition of workload/variant compared one with the other, the U test
over both runs' 9 repetitions, and the mean, median and standard deviation compared.

    check-compare-json.py [--against FILE.json] [--dll-dir DIR]... -- COMMAND...

COMMAND runs tembrel-bench (under Wine: the emulator, then tembrel-bench.exe, with each
DIR of the DLLs it needs on WINEPATH). Without --against, two runs of COMMAND are
compared; with it, one run against FILE.json, a file written on another platform. Exit
status 77, with the reason, where compare.py is not installed or the emulator cannot run.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

COMPARE = "/usr/share/benchmark/compare.py"
CALLS = 9


def run_bench(command, out_path):
    done = subprocess.run([*command, "--workload=variant", f"--calls={CALLS}", "--format=json"],
                          capture_output=True, timeout=600)
    if done.returncode == 77:
        print(done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace"))
        sys.exit(77)
    if done.returncode != 0:
        sys.exit(f"FAIL: {command}: exit status {done.returncode}: {done.stderr.decode(errors='replace')}")
    with open(out_path, "wb") as out:
        out.write(done.stdout)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--against")
    parser.add_argument("--dll-dir", action="append", default=[])
    parser.add_argument("command", nargs="+")
    arguments = parser.parse_args()
    if not os.path.exists(COMPARE):
        print(f"Skipped: {COMPARE} is not installed (apt-get install libbenchmark-tools python3-scipy)")
        return 77
    if arguments.dll_dir:
        os.environ["WINEPATH"] = ";".join(arguments.dll_dir)
    with tempfile.TemporaryDirectory() as work:
        first = os.path.join(work, "first.json")
        run_bench(arguments.command, first)
        second = arguments.against
        if not second:
            second = os.path.join(work, "second.json")
            run_bench(arguments.command, second)
        done = subprocess.run(["/usr/bin/python3", COMPARE, "benchmarks", first, second],
                              capture_output=True, text=True, timeout=300)
    out = re.sub(r"\x1b\[[0-9;]*m", "", done.stdout)
    print(out, done.stderr)
    if done.returncode != 0:
        print(f"FAIL: compare.py ended with status {done.returncode}")
        return 1
    figure = r"[-+]\d+\.\d{4}"
    times = r"(?: +\d+){4}"
    expected = {
        "each call compared": (rf"^workload/variant +{figure} +{figure}{times}$", CALLS),
        "the U test": (rf"^workload/variant_pvalue +\d\.\d{{4}} +\d\.\d{{4}} +U Test, Repetitions: {CALLS} vs {CALLS}$", 1),
        **{f"the {name}": (rf"^workload/variant_{name} +{figure} +{figure}{times}$", 1)
           for name in ("mean", "median", "stddev")},
    }
    failed = False
    for what, (pattern, count) in expected.items():
        found = len(re.findall(pattern, out, re.MULTILINE))
        if found != count:
            print(f"FAIL: {what}: {found} lines, expected {count}")
            failed = True
    if failed:
        return 1
    print("PASS: compare.py compared the two files' calls, their U test and their aggregates")
    return 0


if __name__ == "__main__":
    sys.exit(main())
