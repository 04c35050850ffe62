#!/usr/bin/python3
"""tembrel-bench --workload in each of its forms: today's lines, with and without --micros;
and --format=text, csv and json, each parsed as what it says it is (tab-separated lines,
the csv module, the json module), with the same facts, calls and summary in each: the
program and the machine first, each call with the stopwatch's figure and its microseconds,
which agree to the millisecond, then the calls' fastest, median and slowest, which follow
from the calls (computed here on their own), and the busy line exactly when the slowest
took more than 1.3 times the fastest. Each invocation makes calls of its own, so the forms
are compared in their structure and each against itself, never number for number. And
--warmup's calls run: callgrind counts a workload's instructions in them.

    check-formats.py TEMBREL-BENCH [Forms | WarmUp]...   (WarmUp needs valgrind)
"""
import csv
import io
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

BENCH = sys.argv[1] if len(sys.argv) > 1 else ""

# The frequency governor's row comes after the processors only where cpufreq tells one.
GOVERNOR = any(os.path.exists(f"/sys/devices/system/cpu/cpu{cpu}/cpufreq/scaling_governor")
               for cpu in os.sched_getaffinity(0))
FACT_LABELS = ["Program", "Processor", "Logical processors", "Processors this program may use",
               *(["Frequency governor"] if GOVERNOR else []), "System", "Compiler", "Started", "Workload",
               "Warm-up calls"]
FACT_KEYS = [label.lower() if label != "Warm-up calls" else "warmup_calls" for label in FACT_LABELS]
CALLS_HEADER = ["Call", "Elapsed", "Microseconds"]
SUMMARY_HEADER = ["Workload", "Calls", "Fastest us", "Median us", "Slowest us"]
BUSY_LINE = ("The machine was busy: the calls spread by more than 1.3 times from the fastest to the slowest, "
             "and so do their figures.")
ELAPSED = re.compile(r"\d*\.\d{3} seconds")


def run(*arguments):
    done = subprocess.run([BENCH, *arguments], capture_output=True, text=True, timeout=120)
    if done.returncode != 0 or done.stderr:
        raise AssertionError(f"{arguments}: exit status {done.returncode}, stderr {done.stderr!r}")
    return done.stdout


def blocks(rows):
    """Rows split at their empty rows."""
    parts = [[]]
    for row in rows:
        if row in ([], [""]):
            parts.append([])
        else:
            parts[-1].append(row)
    return parts


def record_of_rows(test, rows, workload, warmup):
    """The facts, calls and summary of the text or CSV form, from its rows."""
    parts = blocks(rows)
    test.assertIn(len(parts), (2, 3), f"facts, calls and (with any call) a summary: {rows}")
    facts, calls = parts[0], parts[1]
    test.assertEqual([row[0] for row in facts], FACT_LABELS)
    test.assertTrue(all(len(row) == 2 for row in facts), facts)
    facts = dict(facts)
    test.assertEqual(calls[0], CALLS_HEADER)
    record = {
        "facts": {key: facts[label] for key, label in zip(FACT_KEYS, FACT_LABELS)},
        "calls": [(int(number), elapsed, int(micros)) for number, elapsed, micros in calls[1:]],
        "summary": None,
    }
    if len(parts) == 3:
        summary = parts[2]
        test.assertEqual(summary[0], SUMMARY_HEADER)
        test.assertEqual(summary[1][0], workload)
        runs, fastest, median, slowest = (int(field) for field in summary[1][1:])
        record["summary"] = {"calls": runs, "fastest_us": fastest, "median_us": median, "slowest_us": slowest,
                             "busy": summary[2:] == [[BUSY_LINE]]}
        test.assertIn(summary[2:], ([], [[BUSY_LINE]]))
    test.assertEqual(record["facts"]["workload"], workload)
    test.assertEqual(record["facts"]["warmup_calls"], str(warmup))
    return record


def record_of_json(test, text, workload, warmup):
    document = json.loads(text)
    test.assertEqual(list(document), FACT_KEYS + ["calls", "summary"])
    test.assertIsInstance(document["logical processors"], int)
    test.assertIsInstance(document["processors this program may use"], int)
    test.assertEqual(document["workload"], workload)
    test.assertEqual(document["warmup_calls"], warmup)
    for call in document["calls"]:
        test.assertEqual(list(call), ["call", "elapsed", "microseconds"])
    if document["summary"] is not None:
        test.assertEqual(list(document["summary"]), ["calls", "fastest_us", "median_us", "slowest_us", "busy"])
    return {
        "facts": {key: str(document[key]) for key in FACT_KEYS},
        "calls": [(call["call"], call["elapsed"], call["microseconds"]) for call in document["calls"]],
        "summary": document["summary"],
    }


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle] + 1) // 2


class Forms(unittest.TestCase):
    # workload, calls, warm-up calls
    CASES = [("variant", 6, 0), ("long", 3, 1), ("short", 4, 2), ("long", 0, 0)]

    def check_record(self, record, calls):
        facts = record["facts"]
        self.assertRegex(facts["program"], r"^tembrel-bench \d+\.\d+(\.\d+)*$")
        self.assertGreaterEqual(int(facts["logical processors"]), int(facts["processors this program may use"]))
        self.assertGreaterEqual(int(facts["processors this program may use"]), 1)
        for key in ("processor", "system", "compiler"):
            self.assertTrue(facts[key], key)
        self.assertRegex(facts["compiler"], r"^(GCC|Clang) .+, \w+$")
        self.assertRegex(facts["started"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
        self.assertEqual([number for number, _, _ in record["calls"]], list(range(1, calls + 1)))
        for _, elapsed, micros in record["calls"]:
            self.assertRegex(elapsed, ELAPSED)
            # The stopwatch counts whole milliseconds at its two marks: within one of the
            # microseconds read beside them, and the few between the two clocks' readings.
            stopwatch_ms = round(float(elapsed.split()[0]) * 1000)
            self.assertLessEqual(abs(stopwatch_ms * 1000 - micros), 1010, (elapsed, micros))
        micros = [micros for _, _, micros in record["calls"]]
        if not micros:
            self.assertIsNone(record["summary"])
            return
        self.assertEqual(record["summary"], {
            "calls": calls, "fastest_us": min(micros), "median_us": median(micros), "slowest_us": max(micros),
            "busy": max(micros) > 1.3 * min(micros)})

    def test_text_csv_and_json(self):
        for workload, calls, warmup in self.CASES:
            common = [f"--workload={workload}", f"--calls={calls}", f"--warmup={warmup}"]
            with self.subTest(workload=workload, calls=calls, form="text"):
                text = run(*common, "--format=text")
                rows = [line.split("\t") if line else [] for line in text.splitlines()]
                self.check_record(record_of_rows(self, rows, workload, warmup), calls)
                text_shape = [len(row) for row in rows if row != [BUSY_LINE]]
            with self.subTest(workload=workload, calls=calls, form="csv"):
                rows = list(csv.reader(io.StringIO(run(*common, "--format=csv"))))
                self.check_record(record_of_rows(self, rows, workload, warmup), calls)
                # The same rows as the text form, but for the busy line of either run.
                self.assertEqual([len(row) for row in rows if row != [BUSY_LINE]], text_shape)
            with self.subTest(workload=workload, calls=calls, form="json"):
                self.check_record(record_of_json(self, run(*common, "--format=json"), workload, warmup), calls)

    def test_lines_as_before(self):
        # arguments, the pattern of every line
        for arguments, line in [(["--workload=long", "--calls=3"], r"\d*\.\d{3} seconds"),
                                (["--workload=short", "--calls=2", "--warmup=1"], r"\d*\.\d{3} seconds"),
                                (["--workload=variant", "--calls=2", "--micros"], r"\d*\.\d{3} seconds\t\d+")]:
            with self.subTest(arguments=arguments):
                lines = run(*arguments).split("\n")
                self.assertEqual(lines[-1], "", "the last line ends")
                self.assertEqual(len(lines) - 1, int(arguments[1].split("=")[1]))
                for text in lines[:-1]:
                    self.assertRegex(text, f"^{line}$")


class WarmUp(unittest.TestCase):
    def test_warmup_calls_run(self):
        """Each warm-up call of Long Integer costs its 6.4 million additions: at least 5
        instructions each (the addition, its overflow test, and the loop's)."""
        counted = {}
        for warmup in (0, 2):
            with tempfile.NamedTemporaryFile() as out:
                done = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out.name}", BENCH,
                                       "--workload=long", "--calls=0", f"--warmup={warmup}", "--format=csv"],
                                      capture_output=True, text=True, timeout=300)
            found = re.search(r"Collected : (\d+)", done.stderr)
            self.assertTrue(done.returncode == 0 and found, done.stderr)
            counted[warmup] = int(found.group(1))
        self.assertGreater(counted[2] - counted[0], 2 * 6_400_000 * 5, counted)


if __name__ == "__main__":
    if not BENCH:
        sys.exit("usage: check-formats.py TEMBREL-BENCH [Forms | WarmUp]...")
    result = unittest.main(argv=sys.argv[:1] + sys.argv[2:], verbosity=2, exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)
