#!/usr/bin/env python3
"""The test command's closing summary: per build, the tests CTest passed, failed and
skipped, read from the JUnit file each test preset writes (ctest-junit.xml), then the
reason of every skip, and the window benchmark's targets for information.

    test-summary.py NAME=BUILD=STATUS...

NAME is the build's preset, BUILD its build tree, STATUS the exit status of its
workflow (a build that failed before its tests has no file, or last run's: not read)."""
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

# QtTest's line for a test function it skipped inside a test that passes.
QTEST_SKIP = re.compile(r"^SKIP\s*:\s*(\S+)\s+(.*)$", re.MULTILINE)


def one_line(text, limit=160):
    text = " ".join(text.split())
    return text if len(text) <= limit else text[:limit - 1] + "…"


def read_build(path):
    """passed, failed, skipped and the skips' reasons of one build's JUnit file."""
    passed = failed = skipped = 0
    reasons = []
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        name = case.get("name")
        output = case.findtext("system-out") or ""
        status = case.get("status")
        if status in ("notrun", "disabled") or case.find("skipped") is not None:
            skipped += 1
            message = case.find("skipped")
            reasons.append((name, one_line(output) or (message.get("message") if message is not None else status)))
        elif status == "fail" or case.find("failure") is not None:
            failed += 1
        else:
            passed += 1
            for function, reason in QTEST_SKIP.findall(output):
                reasons.append((name, f"{function} skipped inside it: {reason.strip()}"))
    return passed, failed, skipped, reasons


def main():
    rows = []
    skips = []
    benchmark = None
    for argument in sys.argv[1:]:
        name, build, status = argument.split("=")
        junit = os.path.join(build, "ctest-junit.xml")
        if status == "0" and not os.path.exists(junit):
            rows.append((name, "-", "-", "-", "no tests"))
            continue
        if not os.path.exists(junit):
            rows.append((name, "-", "-", "-", f"failed before its tests (status {status})"))
            continue
        passed, failed, skipped, reasons = read_build(junit)
        outcome = "ok" if status == "0" else f"failed (status {status})"
        rows.append((name, passed, failed, skipped, outcome))
        skips += [(name, test, reason) for test, reason in reasons]
        summary = os.path.join(build, "bench-window", "summary.txt")
        if benchmark is None and os.path.exists(summary):
            benchmark = summary

    print("\n== Summary of the test command\n")
    print(f"{'build':<12}{'passed':>8}{'failed':>8}{'skipped':>9}  result")
    for name, passed, failed, skipped, outcome in rows:
        print(f"{name:<12}{passed:>8}{failed:>8}{skipped:>9}  {outcome}")
    if skips:
        print("\nSkipped:")
        for name, test, reason in skips:
            print(f"  {name} {test}: {reason}")
    if benchmark:
        with open(benchmark) as figures:
            lines = figures.read().splitlines()
        print("\nWindow benchmark, short form: its targets, for information, never a test's verdict")
        print(f"(all its figures in {benchmark}):")
        for line in lines:
            if line.startswith("== "):
                print(f"  {line[3:].split(':')[0]}:")
            elif "(≤ " in line and " per pass, " not in line:
                print(f"    {line.strip()}")
    # Last, the totals in the one line that any reader of test logs knows.
    counted = [row for row in rows if row[1] != "-"]
    print(f"\ntotal: {sum(row[1] for row in counted)} passed, {sum(row[2] for row in counted)} failed, "
          f"{sum(row[3] for row in counted)} skipped")


main()
