#!/usr/bin/env python3
"""ran-to-its-end.sh on fake test binaries, small shell scripts that print what QtTest and
doctest print and end as a test binary can end: its verdict (0 pass, 1 fail, 77 skip) and
the line it says it with, for each; and the binary's own output, standard error too, shown
in full before it. Under an emulator (`wine-run.sh LOADER prog.exe ...`) the binary is
named by the last word that is no option."""
import os
import stat
import subprocess
import tempfile
import unittest

WRAPPER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ran-to-its-end.sh")

CLEAN = "Totals: 3 passed, 0 failed, 1 skipped, 0 blacklisted, 5ms"
FINISHED = "********* Finished testing of TestFake *********"
DOCTEST_SUMMARY = "[doctest] test cases: 2 | 2 passed | 0 failed | 0 skipped"


def lines(*texts, ending="\n"):
    """A shell command that prints the texts, each a line with that ending."""
    return "printf '%s' " + "'" + "".join(text.replace("'", "'\\''") + ending for text in texts) + "'"


# name | framework | the fake's commands after its first line (on standard error) | under
# an emulator | the wrapper's exit status | a phrase of its last line, "" for none of its own
CASES = [
    ("clean totals, status 0", "qtest", [lines("PASS   : TestFake::shows()", CLEAN, FINISHED)], False, 0, ""),
    ("status 0 before its totals", "qtest", [lines("PASS   : TestFake::initTestCase()"), "exit 0"], False, 1,
     "FAIL: fake ended with status 0 before its totals: it did not run to its end"),
    ("totals with a failure, status 0", "qtest",
     [lines("Totals: 2 passed, 1 failed, 0 skipped, 0 blacklisted, 5ms", FINISHED)], False, 1,
     "FAIL: fake ended with status 0 after: Totals: 2 passed, 1 failed"),
    ("clean totals, status 1", "qtest", [lines(CLEAN, FINISHED), "exit 1"], False, 1,
     "FAIL: fake ended with status 1 after: " + CLEAN),
    ("status 77 before its totals: skipped", "qtest", [lines("Skipped: no display"), "exit 77"], False, 77, ""),
    # QtTest's exit status is its count of failures: 77 of them are no skip
    ("77 failures, status 77", "qtest",
     [lines("Totals: 3 passed, 77 failed, 0 skipped, 0 blacklisted, 9ms", FINISHED), "exit 77"], False, 1,
     "FAIL: fake ended with status 77 after: Totals: 3 passed, 77 failed"),
    ("a crash by a signal before its totals", "qtest",
     [lines("PASS   : TestFake::initTestCase()"), "kill -SEGV $$"], False, 1,
     "FAIL: fake ended with status 139 before its totals"),
    ("a crash by a signal after clean totals", "qtest", [lines(CLEAN), "kill -ABRT $$"], False, 1,
     "FAIL: fake ended with status 134 after: " + CLEAN),
    ("clean totals in CRLF lines", "qtest", [lines("PASS   : TestFake::shows()", CLEAN, FINISHED, ending="\r\n")],
     False, 0, ""),
    ("totals with a failure in CRLF lines", "qtest",
     [lines("Totals: 2 passed, 1 failed, 0 skipped, 0 blacklisted, 5ms", ending="\r\n")], False, 1,
     "FAIL: fake ended with status 0 after: Totals: 2 passed, 1 failed, 0 skipped, 0 blacklisted, 5ms\n"),
    ("clean totals followed by more output", "qtest",
     [lines(CLEAN, FINISHED, "a message from a destructor"), "echo 'more on standard error' >&2"], False, 0, ""),
    ("clean totals, then totals with a failure: the last counts", "qtest",
     [lines(CLEAN, "Totals: 0 passed, 1 failed, 0 skipped, 0 blacklisted, 1ms")], False, 1,
     "FAIL: fake ended with status 0 after: Totals: 0 passed, 1 failed"),
    ("doctest: clean status", "doctest", [lines(DOCTEST_SUMMARY, "[doctest] Status: SUCCESS!")], False, 0, ""),
    ("doctest: a failure, status 0", "doctest",
     [lines("[doctest] test cases: 2 | 1 passed | 1 failed | 0 skipped", "[doctest] Status: FAILURE!")], False, 1,
     "FAIL: fake ended with status 0 after: [doctest] Status: FAILURE!"),
    ("doctest: QtTest's totals are not its status", "doctest", [lines(CLEAN)], False, 1,
     "FAIL: fake ended with status 0 before its totals"),
    ("emulator: clean doctest status in CRLF lines", "doctest",
     [lines(DOCTEST_SUMMARY, "[doctest] Status: SUCCESS!", ending="\r\n")], True, 0, ""),
    ("emulator: status 77 before the program's status: skipped", "doctest",
     [lines("Skipped: /usr/lib/wine/wine is missing, so prog.exe cannot run."), "exit 77"], True, 77, ""),
    ("emulator: the program named when it ends before its status", "doctest", [lines(DOCTEST_SUMMARY)], True, 1,
     "FAIL: prog.exe ended with status 0 before its totals"),
    ("emulator: the program named when its status fails", "doctest",
     [lines("[doctest] Status: FAILURE!", ending="\r\n"), "exit 1"], True, 1,
     "FAIL: prog.exe ended with status 1 after: [doctest] Status: FAILURE!\n"),
]


def write_script(path, body):
    with open(path, "w") as script:
        script.write("#!/bin/sh\n" + body + "\n")
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


class Verdicts(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        # wine-run.sh's form: the loader, then the program and its options
        self.emulator = os.path.join(self.folder.name, "wine-run.sh")
        write_script(self.emulator, 'shift\nexec "$@"')

    def run_wrapper(self, *command):
        # read as bytes: text mode would turn a carriage return into a line break
        done = subprocess.run(["bash", WRAPPER, *command], capture_output=True, timeout=30, cwd=self.folder.name)
        return done.returncode, done.stdout.decode(), done.stderr.decode()

    def test_verdicts(self):
        for name, framework, body, emulated, status, phrase in CASES:
            with self.subTest(name):
                program = os.path.join(self.folder.name, "prog.exe" if emulated else "fake")
                # no core file from the crashes
                write_script(program, "\n".join(["ulimit -c 0", "echo 'fake: started' >&2", *body]))
                command = [self.emulator, "/usr/lib/wine/wine64", program, "--test-suite-exclude=regional"] \
                    if emulated else [program]
                returncode, stdout, stderr = self.run_wrapper(framework, *command)
                self.assertEqual(returncode, status, stdout + stderr)
                self.assertTrue(stdout.startswith("fake: started\n"), stdout)
                own = stdout.split("\n")[-2] + "\n"
                if phrase:
                    self.assertIn(phrase, own)
                else:
                    self.assertNotIn("FAIL", own)

    def test_usage(self):
        # arguments, the start of the one line on standard error
        for arguments, line in [([], "usage: "), (["qtest"], "usage: "),
                                (["gtest", "true"], f"{WRAPPER}: no such framework: gtest")]:
            with self.subTest(arguments=arguments):
                returncode, stdout, stderr = self.run_wrapper(*arguments)
                self.assertEqual((returncode, stdout), (2, ""))
                self.assertTrue(stderr.startswith(line), stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
