#!/usr/bin/python3
"""The end-to-end tests' own machinery, fed with made-up input: the verdict on what the
program did after an ending, from logs as the preloaded library writes them; the tries of
a check that gives no verdict; the slices' premises on made-up schedules; and the exit
status of a scenario file (run_tests) run as a process of its own. No display is needed."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import desktop  # noqa: E402
from desktop import NoVerdict, Slicing, attempt  # noqa: E402
from test_window import after_the_ending  # noqa: E402

START = "text Variants, run 1, Start\t10:00:00"
SHOWN = ["show Variants, run 1, Start", "show Variants, run 1, Elapsed"]


class AfterTheEnding(unittest.TestCase):
    # name, the log after the run's Start text, what came after the ending (None: no verdict)
    CASES = (
        ("ended inside the first pump", [*SHOWN, "pump", "ending Esc (sendSpontaneousEvent to QWidgetWindow)",
                                         "ending Esc (forwardEvent to QPushButton)"], []),
        ("ended a few passes on, when the ending came", [*SHOWN, "pump", "pumped", "pump", "pumped", "pump",
                                                         "ending close (sendEvent to frmTembrel)"], []),
        ("a further pass after the ending", [*SHOWN, "pump", "ending Esc (forwardEvent to QPushButton)", "pumped",
                                             "pump"], ["pumped", "pump"]),
        ("the run went on to its end", [*SHOWN, "pump", "ending close (sendEvent to frmTembrel)", "pumped",
                                        "text Variants, run 1, Elapsed\t10", "show Variants, run 1, Stop",
                                        "text Variants, run 1, Stop\t10:00:01",
                                        "text Variants, run 1, Elapsed\t.020 seconds"],
         ["pumped", "text Variants, run 1, Elapsed\t10", "show Variants, run 1, Stop",
          "text Variants, run 1, Stop\t10:00:01", "text Variants, run 1, Elapsed\t.020 seconds"]),
        ("destroyed: ended inside a pump", [*SHOWN, "pump", "pumped", "pump"], []),
        ("a window manager's close that came after the run", [*SHOWN, "pump", "pumped", "show Variants, run 1, Stop",
                                                              "text Variants, run 1, Stop\t10:00:01",
                                                              "ending close (sendEvent to frmTembrel)"], None),
    )

    def test_cases(self):
        for name, log, expected in self.CASES:
            with self.subTest(name):
                did = [START, *log]
                if expected is None:
                    with self.assertRaises(NoVerdict):
                        after_the_ending(did, 1)
                else:
                    self.assertEqual(after_the_ending(did, 1), expected)

    def test_a_log_that_ends_after_the_run_is_a_failure(self):
        # No ending reached the program and it ended outside the pump: after the run.
        with self.assertRaises(AssertionError):
            after_the_ending([START, *SHOWN, "pump", "pumped", "show Variants, run 1, Stop"], 1)


class Attempts(unittest.TestCase):
    def test_tried_again_while_no_verdict_then_no_verdict_with_every_reason(self):
        restarts = []

        def check():
            raise NoVerdict(f"try {len(restarts) + 1}")
        with self.assertRaises(NoVerdict) as raised:
            attempt("made up", check, lambda: restarts.append(1))
        self.assertEqual(len(restarts), desktop.ATTEMPTS - 1)
        self.assertIn("try 1;", raised.exception.reason)
        self.assertIn(f"try {desktop.ATTEMPTS}", raised.exception.reason)

    def test_a_verdict_ends_the_tries(self):
        answers = iter([NoVerdict("busy"), "seen"])

        def check():
            answer = next(answers)
            if isinstance(answer, Exception):
                raise answer
            return answer
        self.assertEqual(attempt("made up", check, lambda: None), "seen")

    def test_a_failure_is_never_tried_again(self):
        tries = []

        def check():
            tries.append(1)
            raise AssertionError("the program did it wrong")
        with self.assertRaises(AssertionError):
            attempt("made up", check, lambda: None)
        self.assertEqual(len(tries), 1)


class Slices(unittest.TestCase):
    """A run of 20 ms: slices of 1 ms, at most 4 ms each; the program must not have waited
    for a CPU half of the slices' time."""

    def test_premises_on_made_up_schedules(self):
        slicing = Slicing(0.020)
        # name, the slices as (ran, waited), whether the premise of short slices holds, and
        # of time given
        rows = (
            ("every slice as asked", [(0.001, 0.0)] * 10, True, True),
            ("one slice at the longest", [(0.001, 0.0), (0.004, 0.0)], True, True),
            ("one slice too long", [(0.001, 0.0), (0.0041, 0.0)], False, True),
            ("waited for a CPU half of the time", [(0.0005, 0.0005)] * 4, True, False),
            ("no slice at all", [], True, True),
        )
        for name, sliced, kept, given in rows:
            with self.subTest(name):
                for check, holds in ((slicing.check_kept, kept), (slicing.check_given, given)):
                    if holds:
                        try:
                            check(sliced)
                        except NoVerdict as no_verdict:  # a skip, were it let through
                            self.fail(f"{check.__name__}: {no_verdict.reason}")
                    else:
                        with self.assertRaises(NoVerdict):
                            check(sliced)


class ScenarioExitStatus(unittest.TestCase):
    """A scenario file's exit status as CTest reads it: 0 passed, 1 failed, 77 skipped (the
    first line says why): no verdict is never a pass."""

    TESTS = {
        "passes": "pass",
        "fails": "self.fail('wrong')",
        "no_verdict": "raise NoVerdict('busy')",
        "skips": "self.skipTest('no orca')",
        "crashes": "import os; os._exit(3)",
    }

    def status(self, *kinds):
        body = "".join(f"    def test_{kind}(self):\n        {self.TESTS[kind]}\n" for kind in kinds)
        source = textwrap.dedent(f"""\
            import sys, unittest
            sys.path.insert(0, {HERE!r})
            from desktop import NoVerdict, run_tests
            class Made(unittest.TestCase):
            """) + body + "sys.exit(run_tests(sys.argv))\n"
        with tempfile.NamedTemporaryFile("w", suffix=".py") as script:
            script.write(source)
            script.flush()
            done = subprocess.run([sys.executable, script.name], capture_output=True, text=True, timeout=60)
        return done.returncode, done.stdout.splitlines()[:1]

    def test_statuses(self):
        rows = (
            (("passes",), 0, None),
            (("fails",), 1, None),
            (("no_verdict",), 77, "skipped: no verdict: busy"),
            (("passes", "no_verdict"), 77, "skipped: no verdict: busy"),
            (("fails", "no_verdict"), 1, None),
            (("skips",), 77, "skipped: no orca"),
            (("passes", "skips"), 0, None),
            (("crashes",), 3, None),
        )
        for kinds, status, first in rows:
            with self.subTest(kinds=kinds):
                got, lines = self.status(*kinds)
                self.assertEqual(got, status)
                if first is not None:
                    self.assertEqual(lines, [first])


if __name__ == "__main__":
    unittest.main(verbosity=2)
