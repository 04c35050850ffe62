#!/usr/bin/python3
"""tembrel-bench whose reader has gone, with SIGPIPE ignored as `trap '' PIPE` leaves it:
the first write that fails ends the program, with status 1 and one line on standard error
(none where standard error is the same broken pipe). The reader is closed before the
program starts, so that every write fails and nothing depends on when a reader stops.
strace records what the program does, and what it did after its first failed write is
counted: the calls it wrote after it (each call's line is written as the call ends), or
the benchmark library's reads of the thread's CPU clock, two for each timing of a
benchmark. None, where the program as it was went on through all of its 3000 calls and
all three benchmarks.

    check-closed-reader.py TEMBREL-BENCH
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

BENCH = sys.argv[1] if len(sys.argv) > 1 else ""
LOST = "tembrel-bench: error: the standard output could not be written"
CALL_LINE = r"^\d*\.\d{3} seconds$"

# name, arguments, whether standard error is the broken pipe too, what is counted: the
# lines written that match a pattern, or (None) the reads of the CPU clock; the reason the
# line gives (the library's own write fails first, and leaves none behind)
ROWS = (
    ("calls as lines", ["--workload=short", "--calls=3000"], False, CALL_LINE, ": Broken pipe"),
    ("calls as JSON", ["--workload=short", "--calls=3000", "--format=json"], False,
     r'^ *\{"name": "workload/short", .*"run_type": "iteration",', ": Broken pipe"),
    ("calls, standard error lost too", ["--workload=short", "--calls=3000"], True, CALL_LINE, ": Broken pipe"),
    ("benchmarks", ["--benchmark_filter=floor", "--benchmark_min_time=0.001"], False, None, ""),
)

# As strace -xx shows them: a write, each byte as \xNN, and its result; a read of the clock.
WRITE = re.compile(r'^write\((\d+), "((?:\\x[0-9a-f]{2})*)", \d+\) = (-?\d+)(?: (\w+))?')
CPU_CLOCK = re.compile(r"^clock_gettime\(CLOCK_THREAD_CPUTIME_ID,")


def events(log):
    """("write", descriptor, bytes, error name or None) or ("clock",) for each line."""
    found = []
    with open(log) as lines:
        for line in lines:
            if line.startswith("writev("):
                raise AssertionError(f"a writev, which this check does not read: {line!r}")
            if match := WRITE.match(line):
                found.append(("write", int(match[1]), bytes.fromhex(match[2].replace("\\x", "")), match[4]))
            elif CPU_CLOCK.match(line):
                found.append(("clock",))
    return found


def counted(found, pattern):
    """How many lines of standard output match `pattern`, or the clock's reads."""
    if pattern is None:
        return sum(1 for event in found if event[0] == "clock")
    written = b"".join(event[2] for event in found if event[0] == "write" and event[1] == 1)
    return sum(1 for line in written.decode(errors="replace").splitlines() if re.search(pattern, line))


class ClosedReader(unittest.TestCase):
    def setUp(self):
        if not shutil.which("strace"):
            raise unittest.SkipTest("no strace")
        folder = tempfile.TemporaryDirectory(prefix="tembrel-closed-reader-")
        self.addCleanup(folder.cleanup)
        self.log = os.path.join(folder.name, "strace.log")

    def run_with_reader_gone(self, arguments, stderr_too):
        """The exit status, standard error and what the program did, its reader gone."""
        read_end, write_end = os.pipe()
        os.close(read_end)
        with tempfile.TemporaryFile() as errors:
            # Python ignores SIGPIPE; restore_signals=False leaves the program ignoring it too.
            done = subprocess.run(["strace", "-qq", "-xx", "-s", "1000000", "-e", "signal=none",
                                   "-e", "trace=write,writev,clock_gettime", "-o", self.log, BENCH, *arguments],
                                  stdin=subprocess.DEVNULL, stdout=write_end,
                                  stderr=write_end if stderr_too else errors, restore_signals=False, timeout=300)
            os.close(write_end)
            errors.seek(0)
            stderr = errors.read().decode(errors="replace")
        if refusal := [line for line in stderr.splitlines() if line.startswith("strace: ")]:
            raise unittest.SkipTest(f"strace cannot trace here: {refusal[0]}")
        return done.returncode, stderr, events(self.log)

    def test_first_failed_write_ends_the_program(self):
        for name, arguments, stderr_too, pattern, reason in ROWS:
            with self.subTest(name):
                status, stderr, found = self.run_with_reader_gone(arguments, stderr_too)
                to_stdout = [i for i, event in enumerate(found) if event[0] == "write" and event[1] == 1]
                self.assertTrue(to_stdout, "a write to standard output")
                first = to_stdout[0]
                self.assertEqual(found[first][3], "EPIPE", "the first write to standard output failed")
                self.assertGreater(counted(found[:first + 1], pattern), 0, "what is counted, seen before the end")
                self.assertEqual(counted(found[first + 1:], pattern), 0, "done after the first failed write")
                self.assertEqual(status, 1, "the exit status (not SIGPIPE's -13: it was ignored)")
                # The library's own lines come first; with standard error lost too, the
                # line is tried all the same.
                lost = f"{LOST}{reason}\n"
                lost_lines = [event[2] for event in found
                              if event[0] == "write" and event[1] == 2 and event[2].startswith(b"tembrel-bench:")]
                self.assertEqual(lost_lines, [lost.encode()], "the one line that says why, written once")
                self.assertEqual(stderr, "" if stderr_too else stderr[:-len(lost)] + lost)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
