#!/usr/bin/env python3
"""The test command's verdicts, read from the JUnit file that each build's test preset
writes (ctest-junit.xml).

    test-summary.py --again NAME=BUILD...
    test-summary.py NAME=BUILD=STATUS...

--again, once a build's tests have all ended: each test that gave no verdict (skipped with
"no verdict" in its reason, or passed with a test function inside it skipped so) runs again
through its preset NAME, alone, one after another; each such run writes its JUnit file into
BUILD/ctest-again/. Its verdict is the test's: a second no verdict is a failure.

The summary, to close the command: first the window benchmark's targets, which are for
information and no test's verdict, under their own heading; then per build the tests
passed, failed and skipped, with the skips inside passing tests and the unexpected ones
apart, and the no verdicts and their runs again; every skip's whole reason, expected
(EXPECTED_SKIPS) or not; the failed tests; last the totals. NAME is the build's preset,
BUILD its build tree, STATUS the exit status of its workflow (a build that failed before
its tests has no file, or last run's: not read). The exit status is 1 where a build failed
or a test failed, also on its run again."""
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
from collections import namedtuple

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
JUNIT = "ctest-junit.xml"
AGAIN = "ctest-again"

# QtTest's line for a test function it skipped inside a test that passes: the function,
# with its data row's tag in brackets (which may hold spaces), then the reason.
QTEST_SKIP = re.compile(r"^SKIP\s*:\s*([^\s(]+(?:\(.*?\))?)\s+(.*)$", re.MULTILINE)
# Python unittest's report of one test or subtest, "test_x (module.Class.test_x) [row] ...",
# which ends a reason printed before it; and of one that it skipped inside a passing test.
UNITTEST_LINE = re.compile(r"^\s*\w+ \([\w.]+\)(?: \[.*\])? \.\.\.(?: |$)")
UNITTEST_SKIP = re.compile(r"^\s*\w+ \((?:__main__\.)?([\w.]+)\)((?: \[.*\])?) \.\.\. skipped (['\"])(.*)\3$",
                           re.MULTILINE)
# Where a skipped test says why: the line that starts so, and the lines after it.
SKIP_LINE = re.compile(r"^skipped\b", re.IGNORECASE)
# A reason's opening word, "skipped", "Skipped:" or "Skipped,", before what it says.
SKIPPED_WORD = re.compile(r"^skipped\b[:,]?\s*", re.IGNORECASE)
NO_VERDICT = re.compile(r"\bno verdict\b", re.IGNORECASE)

# The skips that this machine or build cannot help, each as its reason begins: the test
# needs what is missing here, or its case does not apply here. Any other skip that is not
# a no verdict is unexpected (another Orca running for this user, a file a fixture did not
# make): the summary names it apart, as the verdict it hides.
EXPECTED_SKIPS = (
    "/usr/lib/wine/wine is missing",  # 32-bit Wine: only root adds the i386 architecture
    "orca is not installed",
    "/usr/share/benchmark/compare.py is not installed",
    "this test may not run on processor 1",  # a cpuset without processor 1
    "no mount namespace: ", "no bind mount over /etc: ",  # a container without user namespaces
    "no font shows these times whole at this resolution",  # a 60-letter zone at 48 or 72 DPI
    "the sanitizers' runtime opens files of its own",  # the sanitize build at the open-file limit
)

# The counts of a build's row, in the table's order.
COLUMNS = ("passed", "failed", "skipped", "unexpected", "no_verdict", "again")
# One test as one run gave it: verdict "passed", "failed" or "skipped"; why, in lines (a
# skip's reason, or what CTest said of a test it did not run); and the test functions
# skipped inside a passing test, as (function, reason).
Test = namedtuple("Test", "name verdict why inside")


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


def skips_inside(output):
    """The test functions (QtTest) and tests or subtests (unittest) skipped inside a test
    that passed, each with its reason."""
    skips = [(function, reason.strip()) for function, reason in QTEST_SKIP.findall(output)]
    skips += [(test + row, reason) for test, row, _, reason in UNITTEST_SKIP.findall(output)]
    return skips


def read_tests(path):
    """The tests of one JUnit file, in its order."""
    tests = []
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        name = case.get("name")
        output = case.findtext("system-out") or ""
        status = case.get("status")
        skipped = case.find("skipped")
        message = skipped.get("message", "") if skipped is not None else ""
        if status == "disabled":
            tests.append(Test(name, "skipped", ["disabled"], []))
        elif skipped is not None and message.startswith("SKIP_"):  # SKIP_RETURN_CODE, SKIP_REGULAR_EXPRESSION
            tests.append(Test(name, "skipped", skip_reason(output) or [message], []))
        elif skipped is not None:  # not run: a fixture that failed, an executable missing
            tests.append(Test(name, "failed", [f"not run: {message}"], []))
        elif status == "fail" or case.find("failure") is not None:
            tests.append(Test(name, "failed", [], []))
        else:
            tests.append(Test(name, "passed", [], skips_inside(output)))
    return tests


def kind_of_skip(reason):
    """"no verdict", "expected" or "unexpected", of a skip's REASON (its lines)."""
    text = "\n".join(reason)
    if NO_VERDICT.search(text):
        return "no verdict"
    said = SKIPPED_WORD.sub("", reason[0].strip()) if reason else ""
    return "expected" if said.startswith(EXPECTED_SKIPS) else "unexpected"


def no_verdict_of(test):
    """What TEST said of the verdict it did not give, in lines, or None where it gave one."""
    if test.verdict == "skipped" and kind_of_skip(test.why) == "no verdict":
        return test.why
    for function, reason in test.inside:
        if kind_of_skip([reason]) == "no verdict":
            return [f"{function} skipped inside it: {reason}"]
    return None


def run_again(name, build):
    """Each test of BUILD that gave no verdict, run again through preset NAME, alone and one
    after another, with its JUnit file in BUILD/ctest-again/."""
    again = os.path.join(build, AGAIN)
    shutil.rmtree(again, ignore_errors=True)
    junit = os.path.join(build, JUNIT)
    if not os.path.exists(junit):
        return
    os.makedirs(again)
    for test in read_tests(junit):
        if no_verdict_of(test) is None:
            continue
        print(f"== {name}: {test.name} gave no verdict; run again, alone", flush=True)
        subprocess.run(["ctest", "--preset", name, "-j", "1", "-R", f"^{re.escape(test.name)}$",
                        "--output-junit", os.path.abspath(os.path.join(again, f"{test.name}.xml"))], cwd=TOP)


def run_again_of(build, test):
    """TEST as its run again gave it; a failure where it did not run again."""
    path = os.path.join(build, AGAIN, f"{test.name}.xml")
    if os.path.exists(path):
        for again in read_tests(path):
            if again.name == test.name:
                return again
    return Test(test.name, "failed", ["not run again"], [])


def outcome_of_again(test):
    """What a run again gave, in lines, for the list of no verdicts."""
    if test.verdict == "skipped":
        return [f"skipped, {'as expected' if kind_of_skip(test.why) == 'expected' else 'unexpectedly'}: "
                + test.why[0]] + test.why[1:]
    return [test.verdict + (f" ({test.why[0]})" if test.why else "")]


def judge_build(build):
    """The counts of one build's tests as their verdicts stand, each test that gave no
    verdict by its run again, and the entries of the lists below the table."""
    counts = dict.fromkeys(COLUMNS, 0)
    lists = dict(no_verdict=[], expected=[], unexpected=[], failed=[])
    for test in read_tests(os.path.join(build, JUNIT)):
        first_no_verdict = no_verdict_of(test)
        if first_no_verdict is not None:
            counts["no_verdict"] += 1
            test = run_again_of(build, test)
            again_no_verdict = no_verdict_of(test)
            if again_no_verdict is not None:
                counts["again"] += 1
                lists["no_verdict"].append((test.name, first_no_verdict, ["no verdict again: " + again_no_verdict[0]]
                                            + again_no_verdict[1:]))
                test = Test(test.name, "failed", ["no verdict twice"], [])
            else:
                lists["no_verdict"].append((test.name, first_no_verdict, outcome_of_again(test)))
        skips = [(test.why, kind_of_skip(test.why))] if test.verdict == "skipped" else []
        skips += [([f"{function} skipped inside it: {reason}"], kind_of_skip([reason]))
                  for function, reason in test.inside]
        for reason, kind in skips:
            counts["skipped"] += 1
            counts["unexpected"] += kind == "unexpected"
            lists[kind].append((test.name, reason))
        if test.verdict != "skipped":
            counts[test.verdict] += 1
        if test.verdict == "failed":
            lists["failed"].append((test.name + (f" ({test.why[0]})" if test.why else ""),))
    return counts, lists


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


def print_reason(build, test, reason, indent="  "):
    """One test's reason: on its line where it has one line, else below it."""
    if len(reason) == 1:
        print(f"{indent}{build} {test}: {reason[0].strip()}")
    else:
        print(f"{indent}{build} {test}:")
        for line in reason:
            print(f"{indent}  {line}")


def summarise(arguments):
    """Prints the summary of the builds NAME=BUILD=STATUS; returns the exit status."""
    rows = []
    lists = dict(no_verdict=[], expected=[], unexpected=[], failed=[])
    benchmark = None
    passed_all = True
    for argument in arguments:
        name, build, status = argument.split("=")
        passed_all = passed_all and status == "0"
        junit = os.path.join(build, JUNIT)
        if not os.path.exists(junit):
            rows.append((name, None, "no tests" if status == "0" else f"failed before its tests (status {status})"))
            continue
        counts, found = judge_build(build)
        passed_all = passed_all and not counts["failed"]
        if status != "0":
            outcome = f"failed (status {status})"
        else:
            outcome = "failed" if counts["failed"] else "ok"
        rows.append((name, counts, outcome))
        for kind, entries in found.items():
            lists[kind] += [(name, *entry) for entry in entries]
        summary = os.path.join(build, "bench-window", "summary.txt")
        if benchmark is None and os.path.exists(summary):
            benchmark = summary

    print("\n== Summary of the test command\n")
    if benchmark:
        print_targets(benchmark)
        print()
    print("Tests, per build:")
    print(f"{'build':<12}{'passed':>8}{'failed':>8}{'skipped':>9}{'unexpected':>12}{'no verdict':>12}"
          f"{'again':>7}  result")
    for name, counts, outcome in rows:
        figures = [counts[column] if counts else "-" for column in COLUMNS]
        print(f"{name:<12}{figures[0]:>8}{figures[1]:>8}{figures[2]:>9}{figures[3]:>12}{figures[4]:>12}"
              f"{figures[5]:>7}  {outcome}")
    print("skipped: whole tests and test functions inside passing ones; unexpected: those of them\n"
          "not expected here; no verdict: tests run again alone for it, counted above by that run;\n"
          "again: those of them that gave no verdict twice, counted as failed.")
    if lists["no_verdict"]:
        print("\nNo verdict, so run again alone (a second no verdict fails the test command):")
        for name, test, reason, outcome in lists["no_verdict"]:
            print_reason(name, test, reason)
            print(f"    run again: {outcome[0]}")
            for line in outcome[1:]:
                print(f"      {line}")
    headings = {"expected": "Skipped as expected, for what this machine or build lacks or a case that does not "
                            "apply here:",
                "unexpected": "Skipped unexpectedly: a verdict not given, which the machine's state or a fault "
                              "kept back:"}
    for kind, heading in headings.items():
        if lists[kind]:
            print(f"\n{heading}")
            for name, test, reason in lists[kind]:
                print_reason(name, test, reason)
    if lists["failed"]:
        print("\nFailed:")
        for name, test in lists["failed"]:
            print(f"  {name} {test}")
    # Last, the totals in the one line that any reader of test logs knows.
    counted = [counts for _, counts, _ in rows if counts]
    print(f"\ntotal: {sum(c['passed'] for c in counted)} passed, {sum(c['failed'] for c in counted)} failed, "
          f"{sum(c['skipped'] for c in counted)} skipped")
    return 0 if passed_all else 1


def main():
    if sys.argv[1:2] == ["--again"]:
        for argument in sys.argv[2:]:
            run_again(*argument.split("="))
        return 0
    return summarise(sys.argv[1:])


if __name__ == "__main__":
    sys.exit(main())
