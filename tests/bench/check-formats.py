#!/usr/bin/python3
"""tembrel-bench --workload in each of its forms: today's lines, with and without --micros;
and --format=text, csv and json, each parsed as what it says it is, with the same facts
and calls in each: the program and the machine, each call with the stopwatch's figure and
its microseconds, which agree to the millisecond. The text form (tab-separated lines) has
the facts first and the calls' fastest, median and slowest last, which follow from the
calls (computed here on their own), and the busy line exactly when the slowest took more
than 1.3 times the fastest. The CSV form is one table, read by the csv module and by
pandas with their defaults: a header, then a row a call with the facts in its first
columns. The JSON form is Google Benchmark's: the library's context fields with their
types, the program's own after them, a repetition of workload/NAME per call and, of two
calls or more, the library's aggregates of them (computed here on their own). Each
invocation makes calls of its own, so the forms are compared in their structure and each
against itself, never number for number. And --warmup's calls run: callgrind counts a
workload's instructions in them.

    check-formats.py TEMBREL-BENCH [Forms | LibraryForm | WarmUp]...
        (LibraryForm needs the build with Google Benchmark, WarmUp valgrind)
"""
import csv
import io
import math
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

import pandas

BENCH = sys.argv[1] if len(sys.argv) > 1 else ""

# The frequency governor's row comes after the processors only where cpufreq tells one.
GOVERNOR = any(os.path.exists(f"/sys/devices/system/cpu/cpu{cpu}/cpufreq/scaling_governor")
               for cpu in os.sched_getaffinity(0))
FACT_LABELS = ["Program", "Processor", "Logical processors", "Processors this program may use",
               *(["Frequency governor"] if GOVERNOR else []), "System", "Compiler", "Started", "Workload",
               "Warm-up calls"]
FACT_KEYS = [label.lower().replace("-", "").replace(" ", "_") for label in FACT_LABELS]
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
    """The facts, calls and summary of the text form, from its rows."""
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


def record_of_csv(test, text, workload, warmup):
    """The facts and calls of the CSV form, read by the csv module and by pandas."""
    table = pandas.read_csv(io.StringIO(text))
    test.assertEqual(list(table.columns), FACT_LABELS + CALLS_HEADER)
    rows = list(csv.reader(io.StringIO(text)))
    test.assertEqual(rows[0], FACT_LABELS + CALLS_HEADER)
    test.assertTrue(all(len(row) == len(rows[0]) for row in rows), rows)
    facts = {tuple(row[:len(FACT_LABELS)]) for row in rows[1:]}
    test.assertLessEqual(len(facts), 1, "the same facts in every row")
    test.assertEqual(len(table), len(rows) - 1)
    for column in ("Logical processors", "Processors this program may use", "Warm-up calls", "Call", "Microseconds"):
        if len(table):
            test.assertEqual(str(table[column].dtype), "int64", column)
    if not facts:
        return None
    record = {
        "facts": dict(zip(FACT_KEYS, rows[1][:len(FACT_LABELS)])),
        "calls": [(int(number), elapsed, int(micros)) for number, elapsed, micros in
                  (row[len(FACT_LABELS):] for row in rows[1:])],
        "summary": None,
    }
    test.assertEqual(record["facts"]["workload"], workload)
    test.assertEqual(record["facts"]["warmup_calls"], str(warmup))
    test.assertEqual([int(micros) for micros in table["Microseconds"]], [micros for _, _, micros in record["calls"]])
    return record


# Google Benchmark's context as its JSON reporter writes it, each field with its type.
LIBRARY_CONTEXT = {"date": str, "host_name": str, "executable": str, "num_cpus": int, "mhz_per_cpu": int,
                   "cpu_scaling_enabled": bool, "caches": list, "load_avg": list, "library_build_type": str}
CACHE_FIELDS = {"type": str, "level": int, "size": int, "num_sharing": int}
ITERATION_FIELDS = ["name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
                    "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit", "stopwatch_ms"]
AGGREGATE_FIELDS = ["name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
                    "threads", "aggregate_name", "aggregate_unit", "iterations", "real_time", "cpu_time", "time_unit"]


def aggregates(values):
    """The library's aggregates of its repetitions: mean, median, sample standard deviation
    and coefficient of variation."""
    ordered = sorted(values)
    middle = len(ordered) // 2
    mean = sum(values) / len(values)
    stddev = math.sqrt(sum((value - mean) ** 2 for value in values) / (len(values) - 1))
    return {"mean": mean, "median": ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2,
            "stddev": stddev, "cv": stddev / mean}


def record_of_json(test, text, workload, warmup, calls):
    document = json.loads(text)
    test.assertEqual(list(document), ["context", "benchmarks"])
    context = document["context"]
    # The library's fields, then the program's version, its facts of the machine, and what
    # was called.
    machine_keys = [label.lower().replace(" ", "_") for label in FACT_LABELS[1:-3]]
    test.assertEqual(list(context), list(LIBRARY_CONTEXT) + ["version"] + machine_keys + ["workload", "warmup_calls"])
    for key, kind in LIBRARY_CONTEXT.items():
        test.assertIsInstance(context[key], kind, key)
    test.assertRegex(context["date"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$")
    test.assertGreaterEqual(context["num_cpus"], 1)
    test.assertIn(context["library_build_type"], ("release", "debug"))
    for cache in context["caches"]:
        test.assertEqual({key: type(value) for key, value in cache.items()}, CACHE_FIELDS)
    test.assertIn(len(context["load_avg"]), (0, 3))
    test.assertIsInstance(context["logical_processors"], int)
    test.assertIsInstance(context["processors_this_program_may_use"], int)
    test.assertEqual(context["workload"], workload)
    test.assertEqual(context["warmup_calls"], warmup)
    name = f"workload/{workload}"
    runs = document["benchmarks"]
    iterations = [run for run in runs if run["run_type"] == "iteration"]
    test.assertEqual(len(iterations), calls)
    for index, run in enumerate(iterations):
        test.assertEqual(list(run), ITERATION_FIELDS)
        test.assertEqual((run["name"], run["run_name"], run["repetitions"], run["repetition_index"], run["threads"],
                          run["iterations"], run["time_unit"]), (name, name, calls, index, 1, 1, "ms"))
        # The thread's CPU time lies within the call's real time, but for the moment
        # between the two clocks' readings.
        test.assertGreater(run["cpu_time"], 0)
        test.assertLessEqual(run["cpu_time"], run["real_time"] + 0.05, run)
    test.assertEqual(runs[:calls], iterations)
    aggregated = runs[calls:]
    if calls < 2:
        test.assertEqual(aggregated, [])
    else:
        real = aggregates([run["real_time"] for run in iterations])
        cpu = aggregates([run["cpu_time"] for run in iterations])
        test.assertEqual([run["aggregate_name"] for run in aggregated], ["mean", "median", "stddev", "cv"])
        for run in aggregated:
            kind = run["aggregate_name"]
            test.assertEqual(list(run), AGGREGATE_FIELDS)
            test.assertEqual((run["name"], run["run_name"], run["repetitions"], run["aggregate_unit"],
                              run["iterations"]),
                             (f"{name}_{kind}", name, calls, "percentage" if kind == "cv" else "time", calls))
            test.assertAlmostEqual(run["real_time"], real[kind], places=9)
            test.assertAlmostEqual(run["cpu_time"], cpu[kind], places=9)
    return {
        "facts": {"program": f"tembrel-bench {context['version']}", "started": None,
                  **{key: str(context[key]) for key in FACT_KEYS if key in context}},
        "calls": [(run["repetition_index"] + 1, f"{run['stopwatch_ms'] / 1000:.3f}".lstrip("0") + " seconds",
                   round(run["real_time"] * 1000)) for run in iterations],
        "summary": None,
    }


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle] + 1) // 2


class Forms(unittest.TestCase):
    # workload, calls, warm-up calls
    CASES = [("variant", 6, 0), ("long", 3, 1), ("short", 4, 2), ("long", 0, 0)]

    def check_record(self, record, calls, summary=False):
        facts = record["facts"]
        self.assertRegex(facts["program"], r"^tembrel-bench \d+\.\d+(\.\d+)*$")
        self.assertGreaterEqual(int(facts["logical_processors"]), int(facts["processors_this_program_may_use"]))
        self.assertGreaterEqual(int(facts["processors_this_program_may_use"]), 1)
        for key in ("processor", "system", "compiler"):
            self.assertTrue(facts[key], key)
        self.assertRegex(facts["compiler"], r"^(GCC|Clang) .+, \w+$")
        if facts["started"] is not None:
            self.assertRegex(facts["started"], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$")
        self.assertEqual([number for number, _, _ in record["calls"]], list(range(1, calls + 1)))
        for _, elapsed, micros in record["calls"]:
            self.assertRegex(elapsed, ELAPSED)
            # The stopwatch counts whole milliseconds at its two marks: within one of the
            # microseconds read beside them, and the few between the two clocks' readings.
            stopwatch_ms = round(float(elapsed.split()[0]) * 1000)
            self.assertLessEqual(abs(stopwatch_ms * 1000 - micros), 1010, (elapsed, micros))
        micros = [micros for _, _, micros in record["calls"]]
        if not summary:
            return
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
                self.check_record(record_of_rows(self, rows, workload, warmup), calls, summary=True)
            with self.subTest(workload=workload, calls=calls, form="csv"):
                record = record_of_csv(self, run(*common, "--format=csv"), workload, warmup)
                if calls:
                    self.check_record(record, calls)
                else:
                    self.assertIsNone(record)
            with self.subTest(workload=workload, calls=calls, form="json"):
                self.check_record(record_of_json(self, run(*common, "--format=json"), workload, warmup, calls),
                                  calls)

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


class LibraryForm(unittest.TestCase):
    """The Google Benchmark form's JSON: in milliseconds unless --benchmark_time_unit names
    another unit, and with the program's own context, the same as the calls form's."""

    def test_time_unit_and_context(self):
        arguments = ["--benchmark_filter=floor/short|ratio/short", "--benchmark_min_time=0.001",
                     "--benchmark_format=json"]
        # --benchmark_time_unit's value (None: not given), the unit of every benchmark
        for given, unit in [(None, "ms"), ("us", "us"), ("ns", "ns"), ("s", "s"), ("ms", "ms")]:
            with self.subTest(given=given):
                document = json.loads(run(*arguments, *([f"--benchmark_time_unit={given}"] if given else [])))
                self.assertEqual([benchmark["name"] for benchmark in document["benchmarks"]],
                                 ["floor/short", "ratio/short"])
                self.assertEqual({benchmark["time_unit"] for benchmark in document["benchmarks"]}, {unit})
        with self.subTest("context"):
            context = json.loads(run(*arguments))["context"]
            calls_context = json.loads(run("--workload=short", "--calls=0", "--format=json"))["context"]
            program_keys = ["version"] + [label.lower().replace(" ", "_") for label in FACT_LABELS[1:-3]]
            self.assertEqual({key: context.get(key) for key in program_keys},
                             {key: str(calls_context[key]) for key in program_keys})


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
        sys.exit("usage: check-formats.py TEMBREL-BENCH [Forms | LibraryForm | WarmUp]...")
    result = unittest.main(argv=sys.argv[:1] + sys.argv[2:], verbosity=2, exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)
