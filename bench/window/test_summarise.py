#!/usr/bin/env python3
"""How summarise.py reads a window trace: which run a call belongs to, which pumps repaint
the progress box, which run widened the window, and whether a figure agrees with the
stopwatch. The traces are made here, with round durations, as trace.cpp writes them."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import summarise  # noqa: E402

US = 1000  # ns


class TraceWriter:
    """Writes the calls of runs of the Long test as the program makes them: mark, time of
    day, Start text, two boxes shown, 200 passes of 10 µs with a pump before each and a
    progress text every tenth, Stop box shown, its text, the reading and the elapsed text."""

    def __init__(self):
        self.lines = []
        self.now = 1_000_000_000_000  # on a millisecond

    def add(self, kind, duration_us=0, name="-", index=-1, text=""):
        self.lines.append(f"{self.now}\t{self.now + duration_us * US}\t{kind}\t{name}\t{index}\t{text}")
        self.now += duration_us * US

    def run(self, column, width, first_pump_us=2, repaint_us=300, call_before_pump=False, held_up_us=0,
            figure=None):
        self.add("M", text=str(width))
        mark = self.now
        self.add("R")
        self.now += 1 * US
        self.add("T", 1, "txtLngStart", column, "12:00:00")
        self.add("S", 1, "txtLngStart", column)
        self.add("S", 1, "txtLngElapse", column)
        self.now += 3 * US
        for step in range(1, 201):
            if call_before_pump and step > 1 and (step - 1) % 10 == 0:
                self.add("C", 50, "txtLngElapse", column, "repaint")
            after_progress = step > 1 and (step - 1) % 10 == 0
            self.add("P", first_pump_us if step == 1 else repaint_us if after_progress else 2)
            if step % 10 == 0:
                self.add("T", 20, "txtLngElapse", column, str(step))
            self.now += 10 * US
            if step == 50:
                self.now += held_up_us * US  # another process has the processor
        self.add("S", 5, "txtLngStop", column)
        self.add("R")
        self.now += 1 * US
        self.add("T", 1, "txtLngStop", column, "12:00:01")
        self.now += 3 * US
        self.add("M", text=str(width))
        elapsed_ms = self.now // 1_000_000 - mark // 1_000_000
        self.add("T", 30, "txtLngElapse", column, figure or f".{elapsed_ms:03d} seconds")
        self.now += 100_000 * US  # idle until the next click

    def records(self):
        return [summarise.Record(line + "\n") for line in self.lines]


class RunParts(unittest.TestCase):
    # name, writer arguments, expected parts in µs (and counts)
    CASES = [
        ("plain run", {}, {
            "interval": 8479, "repaint": 5700, "repaint_count": 19, "widening": None,
            "other_pumps": 362, "other_count": 181, "progress_text": 400, "progress_count": 20,
            "calls": 0, "start": 7, "stop": 10, "rest": 2000, "quiet_pass": 10, "figure": 8}),
        ("widened window, slow first pump", {"widened": True, "first_pump_us": 500}, {
            "interval": 8977, "repaint": 5700, "repaint_count": 19, "widening": 500,
            "other_pumps": 360, "other_count": 180, "progress_text": 400, "progress_count": 20,
            "calls": 0, "start": 7, "stop": 10, "rest": 2000, "quiet_pass": 10, "figure": 9}),
        ("a repaint call between a progress text and its pump", {"call_before_pump": True}, {
            "interval": 9429, "repaint": 5700, "repaint_count": 19, "widening": None,
            "other_pumps": 362, "other_count": 181, "progress_text": 400, "progress_count": 20,
            "calls": 950, "start": 7, "stop": 10, "rest": 2000, "quiet_pass": 10, "figure": 9}),
        ("a pass held up for 4 ms", {"held_up_us": 4000}, {
            "interval": 12479, "repaint": 5700, "repaint_count": 19, "widening": None,
            "other_pumps": 362, "other_count": 181, "progress_text": 400, "progress_count": 20,
            "calls": 0, "start": 7, "stop": 10, "rest": 6000, "quiet_pass": 10, "figure": 12,
            "held_up": 4000, "held_up_count": 1}),
    ]

    def test_parts_of_a_run(self):
        for name, arguments, expected in self.CASES:
            with self.subTest(name):
                writer = TraceWriter()
                widened = arguments.pop("widened", False)
                writer.run(0, 507)
                writer.run(1, 611 if widened else 507, **arguments)
                arguments["widened"] = widened
                first, run = summarise.window_runs(writer.records())
                self.assertFalse(first.widened)
                self.assertEqual(run.widened, widened)
                self.assertEqual((run.test, run.column), ("Lng", 1))
                self.assertAlmostEqual(run.interval_us, expected["interval"])
                self.assertEqual(run.figure_ms, expected["figure"])
                self.assertTrue(run.agrees())
                for key in ("repaint", "repaint_count", "widening", "other_pumps", "other_count",
                            "progress_text", "progress_count", "calls", "start", "stop", "rest", "quiet_pass",
                            "held_up", "held_up_count"):
                    if expected.get(key, 0) is None:
                        self.assertIsNone(run.parts[key], key)
                    else:
                        self.assertAlmostEqual(run.parts[key], expected.get(key, 0), msg=key)


class Figures(unittest.TestCase):
    # figure text, whether it agrees with an interval of 8.479 ms counted as 8 whole ms
    CASES = [
        (".008 seconds", True),
        (".009 seconds", False),
        (".007 seconds", False),
        (",008 seconds", True),  # decimal comma
    ]

    def test_figure_against_the_stopwatch(self):
        for text, agrees in self.CASES:
            with self.subTest(text):
                writer = TraceWriter()
                writer.run(0, 507, figure=text)
                (run,) = summarise.window_runs(writer.records())
                self.assertEqual(run.agrees(), agrees)

    def test_widening_is_seen_at_the_run_that_prepared_the_column(self):
        writer = TraceWriter()
        for column, width in enumerate([507, 507, 507, 611, 715, 715]):
            writer.run(column, width)
        widened = [run.widened for run in summarise.window_runs(writer.records())]
        self.assertEqual(widened, [False, False, False, True, True, False])


class PassVerdicts(unittest.TestCase):
    # window passes, headless passes (µs, Long, Short, Variants), expected phrases
    CASES = [
        ("at the headless speed", (15.0, 15.0, 130.5), (15.0, 15.0, 130.0),
         ["Long per pass, median: window 15.00 µs, headless 15.00 µs, ratio 1.000 (≤ 1.05): met",
          "Variants per pass, median: window 130.50 µs, headless 130.00 µs, ratio 1.004 (≤ 1.05): met",
          "Short / Long per pass in the window, median: 1.000 (0.97 to 1.03): met"]),
        ("Short a third slower in the window", (15.0, 20.1, 130.5), (15.0, 15.0, 130.0),
         ["Short per pass, median: window 20.10 µs, headless 15.00 µs, ratio 1.340 (≤ 1.05): not met",
          "Short / Long per pass in the window, median: 1.340 (0.97 to 1.03): not met"]),
        ("Short faster than Long by more than the margin", (15.5, 14.57, 130.5), (15.5, 14.57, 130.0),
         ["Short / Long per pass in the window, median: 0.940 (0.97 to 1.03): not met"]),
    ]

    def test_verdicts(self):
        for name, window, headless, expected in self.CASES:
            with self.subTest(name):
                tests = ("Lng", "Int", "Var")
                lines = summarise.pass_verdicts(dict(zip(tests, window)), dict(zip(tests, headless)), "median")
                for phrase in expected:
                    self.assertIn(phrase, lines)


if __name__ == "__main__":
    unittest.main()
