#!/usr/bin/env python3
"""The test command's verdicts (test-summary.py) on build trees made for the purpose: each
skip's reason whole, expected or not, and counted in the totals also inside a passing test;
a no verdict run again alone through a ctest of our own, and a second one a failure; the
window benchmark's targets apart from the verdicts, the totals last."""
import json
import os
import subprocess
import sys
import tempfile
import unittest
from xml.sax.saxutils import escape

SUMMARY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "test-summary.py")

WINE32_MISSING = ("Skipped: /usr/lib/wine/wine is missing, so tst_windows.exe cannot run. 32-bit Wine needs the\n"
                  "i386 architecture in dpkg; as root:\n"
                  "  dpkg --add-architecture i386 && apt-get update && apt-get install wine32:i386\n")
UNITTEST_SKIP = ("skipped: orca is not installed\n"
                 "test_reads (__main__.Orca.test_reads) ... skipped 'orca is not installed'\n"
                 "\n----------------------------------------------------------------------\n"
                 "Ran 1 test in 0.104s\n\nOK (skipped=1)\n")
NO_VERDICT = ("attempt 1: first call 91 us; the others 40 to 75 us, median 52\n"
              "  disturbed: the later calls differ by more than 1.25 times\n"
              "Skipped, no verdict: the machine disturbed 3 of 3 runs; 0 undisturbed are too few to tell\n")
LONG_REASON = "Skipped: " + "a reason of many words " * 12 + "and its end"

# (what the skipped test wrote, the lines of its reason in the summary)
SKIPS = [
    ("reason over three lines, a command in the last", WINE32_MISSING,
     ["  win32 tst_windows:",
      "    Skipped: /usr/lib/wine/wine is missing, so tst_windows.exe cannot run. 32-bit Wine needs the",
      "    i386 architecture in dpkg; as root:",
      "      dpkg --add-architecture i386 && apt-get update && apt-get install wine32:i386"]),
    ("unittest's report after the reason left out", UNITTEST_SKIP,
     ["  win32 tst_windows: skipped: orca is not installed"]),
    ("the attempts before the reason left out", NO_VERDICT,
     ["  win32 tst_windows: Skipped, no verdict: the machine disturbed 3 of 3 runs; 0 undisturbed are too few to tell"]),
    ("a long reason not cut", LONG_REASON + "\n",
     ["  win32 tst_windows: " + LONG_REASON]),
    ("no line that says skipped: the whole output", "wine: could not load kernel32.dll\nstatus 1\n",
     ["  win32 tst_windows:", "    wine: could not load kernel32.dll", "    status 1"]),
]

HEADER = "build         passed  failed  skipped  unexpected  no verdict  again  result"
PASSED = ("tst_runs", "run", "PASS   : TestRuns::initTestCase()\nTotals: 5 passed, 0 failed, 0 skipped\n")
ANOTHER_ORCA = ("skipped: another Orca runs for this user\n"
                "test_reads (__main__.Orca.test_reads) ... skipped 'another Orca runs for this user'\n\nOK (skipped=1)\n")
SLICES = "skipped: no verdict: 10 attempts: a slice ran 9.1 ms instead of 2 ms (at most 8 ms), in 40 slices\n"
TOO_SLOW = ("PASS   : TestToolkit::initTestCase()\n"
            "SKIP   : TestToolkit::shouldHoldWhilePumpsFollowEachOther(text) no verdict: too slow to see the hold\n"
            "   Loc: [tst_toolkit.cpp(369)]\n"
            "Totals: 9 passed, 0 failed, 1 skipped, 0 blacklisted, 340ms\n")
# Skips inside passing tests: QtTest's test functions, unittest's subtests.
NO_NAMESPACE = ("SKIP   : TestTexts::shouldFollowTheSystemsZone(C) no mount namespace: Operation not permitted\n"
                "Totals: 30 passed, 0 failed, 1 skipped, 0 blacklisted, 20ms\n")
SUBTEST_SKIPPED = ("test_cause (__main__.StartUpFailure.test_cause) ... \n"
                   "  test_cause (__main__.StartUpFailure.test_cause) [open files] ... skipped 'a reason of its own'\n"
                   "ok\n\nOK (skipped=1)\n")

BENCHMARK = """== With no accessibility client: 1 round, six runs per test each

Long         3.0 ms    2.0 ms  1.50 (1.50–2.00)            1.53      1.0 ms   1,119 µs
Targets, judged on the figures (for information):
  Long ratio 1.50 (≤ 1.5): met; overhead 1.0 ms (≤ 2 ms): met
  Variants ratio 1.28 (≤ 1.1): not met; overhead 6.5 ms (≤ 2 ms): not met
  Long per pass, median: window 13.18 µs, headless 10.57 µs, ratio 1.247 (≤ 1.05): not met

== Cold start: launch to a visible, mapped window, fresh HOME each time, no session bus

3 launches: worst 99 ms, median 96 ms (≤ 1000 ms: met)
"""


def write_junit(path, cases):
    """A JUnit file as CTest writes it (a build's ctest-junit.xml, or PATH itself where it
    ends in .xml), of (name, status, output) cases: status "run", "fail", "notrun" for a skip
    by its exit status, or "notrun: WHY" for a test that CTest did not run."""
    if not path.endswith(".xml"):
        path = os.path.join(path, "ctest-junit.xml")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as junit:
        junit.write('<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="x" tests="1">\n')
        for name, status, output in cases:
            status, _, why = status.partition(": ")
            junit.write(f'<testcase name="{name}" classname="{name}" time="0.1" status="{status}">\n')
            if status == "notrun":
                junit.write(f'<skipped message="{why or "SKIP_RETURN_CODE=77"}"/>\n')
            if status == "fail":
                junit.write('<failure message=""/>\n')
            junit.write(f"<system-out>{escape(output)}</system-out>\n</testcase>\n")
        junit.write("</testsuite>\n")


def summary_of(*builds):
    """The summary's exit status and text."""
    done = subprocess.run([sys.executable, SUMMARY, *builds], capture_output=True, text=True)
    if done.stderr:
        raise AssertionError(done.stderr)
    return done.returncode, done.stdout


def summarise(*builds):
    status, text = summary_of(*builds)
    return text


class SkipReasons(unittest.TestCase):
    def test_reasons_whole(self):
        for label, output, expected in SKIPS:
            with self.subTest(label), tempfile.TemporaryDirectory() as tmp:
                build = os.path.join(tmp, "build-win32")
                write_junit(build, [("tst_windows", "notrun", output)])
                lines = summarise(f"win32={build}=0").splitlines()
                start = lines.index(expected[0])
                self.assertEqual(lines[start:start + len(expected)], expected)
                # Nothing more of the reason: the next list, or the no verdict's run again.
                self.assertRegex(lines[start + len(expected)], r"^(|    run again: .*)$")

    def test_skip_inside_a_passing_qtest(self):
        output = ("PASS   : TestBoxFit::initTestCase()\n"
                  "SKIP   : TestBoxFit::shouldFit(%Z: Indian English, a 60-letter zone) no font shows these times whole\n"
                  "   Loc: [tst_boxfit.cpp(120)]\n"
                  "Totals: 3 passed, 0 failed, 1 skipped, 0 blacklisted, 12ms\n")
        with tempfile.TemporaryDirectory() as tmp:
            write_junit(tmp, [("tst_boxfit_48dpi", "run", output)])
            self.assertIn("  release tst_boxfit_48dpi: TestBoxFit::shouldFit(%Z: Indian English, a 60-letter zone) "
                          "skipped inside it: no font shows these times whole\n", summarise(f"release={tmp}=0"))


class TargetsApart(unittest.TestCase):
    def test_targets_before_the_verdicts(self):
        with tempfile.TemporaryDirectory() as tmp:
            write_junit(tmp, [("tst_runs", "run", "Totals: 5 passed, 0 failed\n"),
                              ("e2e_window_orca", "notrun", UNITTEST_SKIP)])
            os.makedirs(os.path.join(tmp, "bench-window"))
            with open(os.path.join(tmp, "bench-window", "summary.txt"), "w") as figures:
                figures.write(BENCHMARK)
            text = summarise(f"release={tmp}=0")
        targets, verdicts = text.split("Tests, per build:\n")
        self.assertIn("not verdicts of any test", targets)
        self.assertIn("    Variants ratio 1.28 (≤ 1.1): not met; overhead 6.5 ms (≤ 2 ms): not met\n"
                      "  Cold start:\n"
                      "    3 launches: worst 99 ms, median 96 ms (≤ 1000 ms: met)\n", targets)
        self.assertNotIn("per pass", targets)
        self.assertNotIn("met", verdicts)
        self.assertIn(f"{HEADER}\nrelease            1       0        1           0           0      0  ok\n", verdicts)
        self.assertTrue(verdicts.endswith("\ntotal: 1 passed, 0 failed, 1 skipped\n"), verdicts)

    def test_builds_that_made_no_file(self):
        with tempfile.TemporaryDirectory() as tmp:
            write_junit(os.path.join(tmp, "build"), [("tst_runs", "fail", "FAIL!\n")])
            status, text = summary_of(f"release={tmp}/build=8", f"clang={tmp}/build-clang=1",
                                      f"gcc-lto={tmp}/build-gcc-lto=0")
        self.assertIn(f"{HEADER}\n"
                      "release            0       1        0           0           0      0  failed (status 8)\n"
                      "clang              -       -        -           -           -      -  failed before its tests (status 1)\n"
                      "gcc-lto            -       -        -           -           -      -  no tests\n", text)
        self.assertIn("\nFailed:\n  release tst_runs\n", text)
        self.assertTrue(text.endswith("\ntotal: 0 passed, 1 failed, 0 skipped\n"), text)
        self.assertEqual(status, 1)


class SkipKinds(unittest.TestCase):
    def test_each_kind_counted_and_named_apart(self):
        with tempfile.TemporaryDirectory() as tmp:
            write_junit(tmp, [PASSED, ("e2e_window_orca", "notrun", ANOTHER_ORCA),
                              ("tst_texts", "run", NO_NAMESPACE), ("e2e_window_start_up_failure", "run", SUBTEST_SKIPPED),
                              ("bench_compare_example", "notrun",
                               "Skipped: /usr/share/benchmark/compare.py is not installed (apt-get install x)\n")])
            status, text = summary_of(f"release={tmp}=0")
        self.assertIn(f"{HEADER}\nrelease            3       0        4           2           0      0  ok\n", text)
        self.assertIn("\nSkipped as expected, for what this machine or build lacks or a case that does not apply here:\n"
                      "  release tst_texts: TestTexts::shouldFollowTheSystemsZone(C) skipped inside it: "
                      "no mount namespace: Operation not permitted\n"
                      "  release bench_compare_example: Skipped: /usr/share/benchmark/compare.py is not installed "
                      "(apt-get install x)\n\n"
                      "Skipped unexpectedly: a verdict not given, which the machine's state or a fault kept back:\n"
                      "  release e2e_window_orca: skipped: another Orca runs for this user\n"
                      "  release e2e_window_start_up_failure: StartUpFailure.test_cause [open files] skipped inside it: "
                      "a reason of its own\n", text)
        # The skips inside passing tests are in the totals too.
        self.assertTrue(text.endswith("\ntotal: 3 passed, 0 failed, 4 skipped\n"), text)
        self.assertEqual(status, 0)

    def test_a_test_not_run_is_a_failure(self):
        with tempfile.TemporaryDirectory() as tmp:
            write_junit(tmp, [("tst_texts", "notrun: Fixture dependency failed", "Failed test dependencies: locale_x"),
                              ("tst_gone", "notrun: Unable to find executable", "Unable to find executable: bin/x")])
            status, text = summary_of(f"release={tmp}=8")
        self.assertIn("\nrelease            0       2        0           0           0      0  failed (status 8)\n", text)
        self.assertIn("\nFailed:\n  release tst_texts (not run: Fixture dependency failed)\n"
                      "  release tst_gone (not run: Unable to find executable)\n", text)
        self.assertNotIn("Skipped", text)
        self.assertEqual(status, 1)


# A ctest of our own, first on the PATH: it writes down its arguments, and the JUnit file
# that --output-junit asks for, of the test that -R names, as FAKE_CTEST_AGAIN has it.
FAKE_CTEST = """#!/usr/bin/env python3
import json, os, re, sys
sys.path.insert(0, os.environ["FAKE_CTEST_HELPERS"])
from test_test_summary import write_junit
arguments = sys.argv[1:]
with open(os.environ["FAKE_CTEST_LOG"], "a") as log:
    log.write(json.dumps(arguments) + "\\n")
name = re.sub(r"\\\\(.)", r"\\1", arguments[arguments.index("-R") + 1][1:-1])
again = json.loads(os.environ["FAKE_CTEST_AGAIN"])
if name in again:
    write_junit(arguments[arguments.index("--output-junit") + 1], [[name] + again[name]])
"""

# (what the row shows, the test's second run as (status, output) or None for none, the
# build's row, what the list of no verdicts says of it, the exit status)
AGAIN = [
    ("passed when run again", ("run", "Ran 1 test\n\nOK\n"),
     "release            2       0        0           0           1      0  ok",
     "    run again: passed\n", 0),
    ("no verdict twice: a failure", ("notrun", "skipped: no verdict: 10 attempts: the program waited\n"),
     "release            1       1        0           0           1      1  failed",
     "    run again: no verdict again: skipped: no verdict: 10 attempts: the program waited\n", 1),
    ("a failure when run again", ("fail", "FAIL: test_x\n"),
     "release            1       1        0           0           1      0  failed",
     "    run again: failed\n", 1),
    ("an unexpected skip when run again", ("notrun", ANOTHER_ORCA),
     "release            1       0        1           1           1      0  ok",
     "    run again: skipped, unexpectedly: skipped: another Orca runs for this user\n", 0),
    ("not run again: a failure", None,
     "release            1       1        0           0           1      0  failed",
     "    run again: failed (not run again)\n", 1),
]


class NoVerdicts(unittest.TestCase):
    def run_again(self, build, again):
        """test-summary.py --again on BUILD, with the fake ctest, whose runs give AGAIN (a
        test's name to its (status, output)); the arguments of each ctest it ran."""
        tools = os.path.join(os.path.dirname(build), "fake-bin")
        os.makedirs(tools, exist_ok=True)
        with open(os.path.join(tools, "ctest"), "w") as ctest:
            ctest.write(FAKE_CTEST)
        os.chmod(os.path.join(tools, "ctest"), 0o755)
        log = os.path.join(tools, "ctest.log")
        open(log, "w").close()
        env = dict(os.environ, PATH=f"{tools}:{os.environ['PATH']}", FAKE_CTEST_LOG=log,
                   FAKE_CTEST_HELPERS=os.path.dirname(SUMMARY), FAKE_CTEST_AGAIN=json.dumps(again))
        done = subprocess.run([sys.executable, SUMMARY, "--again", f"release={build}"], env=env,
                              capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        with open(log) as calls:
            return [json.loads(line) for line in calls]

    def test_each_no_verdict_run_again_alone(self):
        with tempfile.TemporaryDirectory() as tmp:
            build = os.path.join(tmp, "build")
            write_junit(build, [PASSED, ("e2e_window_progress", "notrun", SLICES), ("tst_toolkit_96dpi", "run", TOO_SLOW),
                                ("e2e_window_orca", "notrun", ANOTHER_ORCA), ("tst_texts", "run", NO_NAMESPACE),
                                ("tst_windows", "notrun", WINE32_MISSING), ("locale_de_DE.UTF-8", "notrun", NO_VERDICT)])
            write_junit(os.path.join(build, "ctest-again", "e2e_window_widening.xml"),
                        [("e2e_window_widening", "run", "a run again of a run before\n")])
            calls = self.run_again(build, {})
            again = os.path.join(build, "ctest-again")
            self.assertEqual(calls, [["--preset", "release", "-j", "1", "-R", rf"^{test}$", "--output-junit",
                                      os.path.join(again, f"{name}.xml")]
                                     for name, test in [("e2e_window_progress", "e2e_window_progress"),
                                                        ("tst_toolkit_96dpi", "tst_toolkit_96dpi"),
                                                        ("locale_de_DE.UTF-8", r"locale_de_DE\.UTF\-8")]])
            self.assertEqual(os.listdir(again), [], "the runs again of the run before, gone")

    def test_the_run_again_counts(self):
        for label, again, row, outcome, expected_status in AGAIN:
            with self.subTest(label), tempfile.TemporaryDirectory() as tmp:
                build = os.path.join(tmp, "build")
                write_junit(build, [PASSED, ("e2e_window_progress", "notrun", SLICES)])
                self.run_again(build, {"e2e_window_progress": list(again)} if again else {})
                status, text = summary_of(f"release={build}=0")
                self.assertIn(f"{HEADER}\n{row}\n", text)
                self.assertIn("\nNo verdict, so run again alone (a second no verdict fails the test command):\n"
                              "  release e2e_window_progress: skipped: no verdict: 10 attempts: a slice ran 9.1 ms "
                              f"instead of 2 ms (at most 8 ms), in 40 slices\n{outcome}", text)
                self.assertEqual(status, expected_status)

    def test_no_verdict_inside_a_passing_test(self):
        with tempfile.TemporaryDirectory() as tmp:
            build = os.path.join(tmp, "build")
            write_junit(build, [("tst_toolkit_96dpi", "run", TOO_SLOW)])
            self.run_again(build, {"tst_toolkit_96dpi": ["run", TOO_SLOW]})
            status, text = summary_of(f"release={build}=0")
        self.assertIn(f"{HEADER}\nrelease            0       1        0           0           1      1  failed\n", text)
        self.assertIn("  release tst_toolkit_96dpi: TestToolkit::shouldHoldWhilePumpsFollowEachOther(text) skipped "
                      "inside it: no verdict: too slow to see the hold\n    run again: no verdict again: "
                      "TestToolkit::shouldHoldWhilePumpsFollowEachOther(text) skipped inside it: no verdict: too slow "
                      "to see the hold\n", text)
        self.assertIn("\nFailed:\n  release tst_toolkit_96dpi (no verdict twice)\n", text)
        self.assertTrue(text.endswith("\ntotal: 0 passed, 1 failed, 0 skipped\n"), text)
        self.assertEqual(status, 1)


if __name__ == "__main__":
    unittest.main()
