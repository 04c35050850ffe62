#!/usr/bin/env python3
"""The test command's closing summary: first the window benchmark's targets, which are for
information and no test's verdict, under their own heading; then per build the tests CTest
passed, failed and skipped, read from the JUnit file each test preset writes
(ctest-junit.xml), and the whole reason of every skip; last the totals.

    test-summary.py NAME=BUILD=STATUS...

NAME is the build's preset, BUILD its build tree, STATUS the exit status of its
workflow (a build that failed before its tests has no file, or last run's: not read)."""
import os
import re
import sys
import xml.etree.ElementTree as ElementTree

# QtTest's line for a test function it skipped inside a test that passes: the function,
# with its data row's tag in brackets (which may hold spaces), then the reason.
QTEST_SKIP = re.compile(r"^SKIP\s*:\s*([^\s(]+(?:\(.*?\))?)\s+(.*)$", re.MULTILINE)
# Where a skipped test says why: the line that starts so, and the lines after it.
SKIP_LINE = re.compile(r"^skipped\b", re.IGNORECASE)
# Python unittest's report of one test ("test_x (module.Class.test_x) ... skipped 'why'"),
# after the reason that the end-to-end tests print first.
UNITTEST_LINE = re.compile(r"^\S+ \(\S+\) \.\.\. ")


def skip_reason(output):
    """A skipped test's reason, whole, in its own lines: from its line that starts with
    "skipped" up to a blank line or unittest's report, or else its whole output."""
    lines = [line.rstrip() for line in output.strip().splitlines()]
    start = next((index for index, line in enumerate(lines) if SKIP_LINE.match(line)), None)
    if start is None:
        return lines
    reason = []
    for line in lines[start:]:
        if not line or UNITTEST_LINE.match(line):
            break
        reason.append(line)
    return reason


def read_build(path):
    """passed, failed, skipped and the skips' reasons (each a list of lines) of one build's
    JUnit file."""
    passed = failed = skipped = 0
    reasons = []
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        name = case.get("name")
        output = case.findtext("system-out") or ""
        status = case.get("status")
        if status in ("notrun", "disabled") or case.find("skipped") is not None:
            skipped += 1
            message = case.find("skipped")
            reasons.append((name, skip_reason(output) or [message.get("message") if message is not None else status]))
        elif status == "fail" or case.find("failure") is not None:
            failed += 1
        else:
            passed += 1
            for function, reason in QTEST_SKIP.findall(output):
                reasons.append((name, [f"{function} skipped inside it: {reason.strip()}"]))
    return passed, failed, skipped, reasons


def print_targets(summary):
    """The targets of the window benchmark's figures, as its summary judges them."""
    with open(summary) as figures:
        lines = figures.read().splitlines()
    print("Targets of the window benchmark's short form: for information, judged on the figures")
    print(f"of this machine as it was, not verdicts of any test (all its figures in {summary}):")
    for line in lines:
        if line.startswith("== "):
            print(f"  {line[3:].split(':')[0]}:")
        elif "(≤ " in line and " per pass, " not in line:
            print(f"    {line.strip()}")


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
    if benchmark:
        print_targets(benchmark)
        print()
    print("Tests, per build:")
    print(f"{'build':<12}{'passed':>8}{'failed':>8}{'skipped':>9}  result")
    for name, passed, failed, skipped, outcome in rows:
        print(f"{name:<12}{passed:>8}{failed:>8}{skipped:>9}  {outcome}")
    if skips:
        print("\nSkipped, and why:")
        for name, test, reason in skips:
            if len(reason) == 1:
                print(f"  {name} {test}: {reason[0].strip()}")
            else:
                print(f"  {name} {test}:")
                for line in reason:
                    print(f"    {line}")
    # Last, the totals in the one line that any reader of test logs knows.
    counted = [row for row in rows if row[1] != "-"]
    print(f"\ntotal: {sum(row[1] for row in counted)} passed, {sum(row[2] for row in counted)} failed, "
          f"{sum(row[3] for row in counted)} skipped")


if __name__ == "__main__":
    main()
