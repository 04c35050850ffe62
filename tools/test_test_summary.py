#!/usr/bin/env python3
"""The test command's summary (test-summary.py) read on build trees made for the purpose:
each skip's reason whole, and the window benchmark's targets apart from the verdicts, the
totals last."""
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

BENCHMARK = """== With no accessibility client: 1 round, six runs per test each

Long         3.0 ms    2.0 ms  1.50 (1.50–2.00)            1.53      1.0 ms   1,119 µs
Targets, judged on the figures (for information):
  Long ratio 1.50 (≤ 1.5): met; overhead 1.0 ms (≤ 2 ms): met
  Variants ratio 1.28 (≤ 1.1): not met; overhead 6.5 ms (≤ 2 ms): not met
  Long per pass, median: window 13.18 µs, headless 10.57 µs, ratio 1.247 (≤ 1.05): not met

== Cold start: launch to a visible, mapped window, fresh HOME each time, no session bus

3 launches: worst 99 ms, median 96 ms (≤ 1000 ms: met)
"""


def write_junit(build, cases):
    """ctest-junit.xml as CTest writes it, of (name, status, output) cases."""
    os.makedirs(build, exist_ok=True)
    with open(os.path.join(build, "ctest-junit.xml"), "w") as junit:
        junit.write('<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="x" tests="1">\n')
        for name, status, output in cases:
            junit.write(f'<testcase name="{name}" classname="{name}" time="0.1" status="{status}">\n')
            if status == "notrun":
                junit.write('<skipped message="SKIP_RETURN_CODE=77"/>\n')
            if status == "fail":
                junit.write('<failure message=""/>\n')
            junit.write(f"<system-out>{escape(output)}</system-out>\n</testcase>\n")
        junit.write("</testsuite>\n")


def summarise(*builds):
    return subprocess.run([sys.executable, SUMMARY, *builds], capture_output=True, text=True, check=True).stdout


class SkipReasons(unittest.TestCase):
    def test_reasons_whole(self):
        for label, output, expected in SKIPS:
            with self.subTest(label), tempfile.TemporaryDirectory() as tmp:
                build = os.path.join(tmp, "build-win32")
                write_junit(build, [("tst_windows", "notrun", output)])
                lines = summarise(f"win32={build}=0").splitlines()
                start = lines.index("Skipped, and why:") + 1
                self.assertEqual(lines[start:start + len(expected) + 1], expected + [""])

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
        self.assertIn("release            1       0        1  ok\n", verdicts)
        self.assertTrue(verdicts.endswith("\ntotal: 1 passed, 0 failed, 1 skipped\n"), verdicts)

    def test_builds_that_made_no_file(self):
        with tempfile.TemporaryDirectory() as tmp:
            write_junit(os.path.join(tmp, "build"), [("tst_runs", "fail", "FAIL!\n")])
            text = summarise(f"release={tmp}/build=8", f"clang={tmp}/build-clang=1", f"gcc-lto={tmp}/build-gcc-lto=0")
        self.assertIn("release            0       1        0  failed (status 8)\n"
                      "clang              -       -        -  failed before its tests (status 1)\n"
                      "gcc-lto            -       -        -  no tests\n", text)
        self.assertTrue(text.endswith("\ntotal: 0 passed, 1 failed, 0 skipped\n"), text)


if __name__ == "__main__":
    unittest.main()
