#!/usr/bin/env python3
"""Prints what bench-window.sh measured: from its traces and tembrel-bench's figures, per
test, the window's figures against the headless ones, and where the time of a run goes;
with several builds, also their main figures side by side.

    summarise.py OUT_DIR

OUT_DIR/sets.txt lists, one line each, what was measured: the name of its files, the
condition, the number of rounds and the build tree.
"""
import math
import os
import re
import statistics
import sys

TESTS = (("Lng", "Long", "long"), ("Int", "Short", "short"), ("Var", "Variants", "variant"))
CONDITION_TITLES = {"plain": "no accessibility client", "atspi": "an AT-SPI client reading the window"}
# The targets: window figure / headless figure at most this, per test; overhead per run.
RATIO_TARGETS = {"Lng": 1.5, "Int": 1.5, "Var": 1.1}
OVERHEAD_TARGET_MS = 2.0
# Per pass: the window's pass at most this times the headless one, and Short / Long within.
PASS_RATIO_TARGET = 1.05
SHORT_LONG_TARGET = (0.97, 1.03)
COLD_TARGET_MS = 1000


class Record:
    __slots__ = ("begin", "end", "kind", "name", "index", "text")

    def __init__(self, line):
        begin, end, self.kind, self.name, index, self.text = line.rstrip("\n").split("\t", 5)
        self.begin, self.end, self.index = int(begin), int(end), int(index)

    @property
    def duration(self):
        return self.end - self.begin


def read_trace(path):
    with open(path) as trace:
        return [Record(line) for line in trace if line.count("\t") >= 5]


def seconds_in(text):
    """The figure of an elapsed text (".004 seconds") in milliseconds."""
    number = text[: -len(" seconds")].replace(",", ".")
    return round(float(number if number[:1].isdigit() else "0" + number) * 1000)


def is_progress(record, test):
    return record.kind == "T" and record.name == f"txt{test}Elapse" and not record.text.endswith(" seconds")


class Run:
    """One run in a window trace: from the stopwatch's mark to its reading."""

    def __init__(self, test, column, records, mark, reading, figure_text, widened):
        self.test, self.column, self.widened = test, column, widened
        self.figure_ms = seconds_in(figure_text)
        self.interval_us = (reading.begin - mark.begin) / 1000
        # The program counts whole milliseconds of the same clock.
        self.counted_ms = reading.begin // 1_000_000 - mark.begin // 1_000_000
        pumps = [r for r in records if r.kind == "P"]
        progress = [r for r in records if is_progress(r, test)]
        # The pump after a progress text paints it; calls of other kinds between them do not count.
        workload = [r for r in records if r.kind == "P" or is_progress(r, test)]
        repaint = [r for previous, r in zip(workload, workload[1:]) if r.kind == "P" and is_progress(previous, test)]
        first = pumps[0] if pumps else None
        widening = [first] if widened and first else []
        others = [r for r in pumps if r not in repaint and r not in widening]
        self.parts = {
            "repaint": sum(r.duration for r in repaint) / 1000,
            "repaint_count": len(repaint),
            "widening": sum(r.duration for r in widening) / 1000 if widened else None,
            "other_pumps": sum(r.duration for r in others) / 1000,
            "other_count": len(others),
            "progress_text": sum(r.duration for r in progress) / 1000,
            "progress_count": len(progress),
        }
        # Before the workload: from the mark to its first pump, which comes before any addition.
        self.parts["start"] = ((first.begin if first else reading.begin) - mark.begin) / 1000
        # After it: from the first call after the last pump or progress text to the reading.
        last_of_workload = max((i for i, r in enumerate(records) if r.kind == "P" or is_progress(r, test)), default=-1)
        after = records[last_of_workload + 1 :]
        self.parts["stop"] = (reading.begin - (after[0].begin if after else reading.begin)) / 1000
        # Paint and event calls of the program's own during the workload, beside its pumps.
        during = records[records.index(first) : last_of_workload + 1] if first else []
        calls = [r for r in during if r.kind == "C"]
        self.parts["calls"] = sum(r.duration for r in calls) / 1000
        self.parts["calls_count"] = len(calls)
        # One pass of the workload: from the end of its pump to the next pump, less the calls
        # between; after a pump that painted nothing, so without the cost of a repaint's traces.
        painted = {id(r) for r in repaint + widening}
        positions = [i for i, r in enumerate(records) if r.kind == "P"]
        quiet = [records[j].begin - records[i].end - sum(r.duration for r in records[i + 1 : j])
                 for i, j in zip(positions, positions[1:]) if id(records[i]) not in painted]
        self.parts["quiet_pass"] = median(quiet) / 1000 if quiet else None
        # Passes held up by something outside the program, such as another process given the
        # processor for a scheduler tick: more than a millisecond over the run's median pass.
        passes = [records[j].begin - records[i].end - sum(r.duration for r in records[i + 1 : j])
                  for i, j in zip(positions, positions[1:])]
        typical = median(passes) if passes else 0
        held_up = [p - typical for p in passes if p - typical > 1_000_000]
        self.parts["held_up"] = sum(held_up) / 1000
        self.parts["held_up_count"] = len(held_up)
        listed = sum(self.parts[k] or 0
                     for k in ("repaint", "widening", "other_pumps", "progress_text", "calls", "start", "stop"))
        self.parts["rest"] = self.interval_us - listed

    def agrees(self):
        """Whether the figure written is the stopwatch's count of whole milliseconds."""
        return self.figure_ms == self.counted_ms and abs(self.figure_ms - self.interval_us / 1000) < 1


def window_runs(records):
    """The runs in a window trace, in order, each with whether its column widened the window."""
    runs = []
    width_before = None
    for i, start_text in enumerate(records):
        match = re.fullmatch(r"txt(Lng|Int|Var)Start", start_text.name) if start_text.kind == "T" else None
        if not match:
            continue
        test, column = match.group(1), start_text.index
        marks = [j for j in range(i) if records[j].kind == "M"]
        if not marks:
            continue
        mark_at = marks[-1]
        end_at = next((j for j in range(i + 1, len(records))
                       if records[j].kind == "T" and records[j].name == f"txt{test}Elapse"
                       and records[j].index == column and records[j].text.endswith(" seconds")), None)
        if end_at is None:
            continue
        reading_at = max(j for j in range(mark_at, end_at) if records[j].kind == "M")
        mark, reading = records[mark_at], records[reading_at]
        width = int(mark.text or 0)
        widened = width_before is not None and width > width_before
        width_before = int(reading.text or 0)
        runs.append(Run(test, column, records[mark_at + 1 : reading_at], mark, reading, records[end_at].text, widened))
    return runs


def headless_intervals(path):
    """The intervals, in µs, between the stopwatch's mark and reading of each call."""
    marks = [r.begin for r in read_trace(path) if r.kind == "M"]
    return [(b - a) / 1000 for a, b in zip(marks[0::2], marks[1::2])]


def headless_figures(path):
    with open(path) as figures:
        return [seconds_in(line.strip()) for line in figures if line.strip().endswith(" seconds")]


def median(values):
    return statistics.median(values) if values else math.nan


def span(values):
    return f"{median(values):.2f} ({min(values):.2f}–{max(values):.2f})" if values else "-"


def us(value):
    if value is None or math.isnan(value):
        return "-"
    return f"{value:.1f}" if abs(value) < 100 else f"{value:,.0f}"


def pass_verdicts(window_pass, headless_pass, measure):
    """Lines judging the time of one pass (µs, per test, by `measure`): the window's
    against the headless one, and Short's against Long's in the window, where both have
    the same work to do."""
    lines = []
    for test, title, _ in TESTS:
        ratio = window_pass[test] / headless_pass[test]
        lines.append(f"{title} per pass, {measure}: window {window_pass[test]:.2f} µs, headless "
                     f"{headless_pass[test]:.2f} µs, ratio {ratio:.3f} (≤ {PASS_RATIO_TARGET}): "
                     f"{'met' if ratio <= PASS_RATIO_TARGET else 'not met'}")
    low, high = SHORT_LONG_TARGET
    ratio = window_pass["Int"] / window_pass["Lng"]
    lines.append(f"Short / Long per pass in the window, {measure}: {ratio:.3f} ({low} to {high}): "
                 f"{'met' if low <= ratio <= high else 'not met'}")
    return lines


def summarise_set(out, name, condition, rounds, build, several_builds):
    """Prints one condition of one build; returns whether its traces were read in full, and
    its main figures per test."""
    runs = {t: [] for t, _, _ in TESTS}          # test -> [(round, Run)]
    headless = {t: {} for t, _, _ in TESTS}      # test -> round -> [ms]
    headless_us = {t: {} for t, _, _ in TESTS}   # test -> round -> [µs]
    for round_ in range(1, rounds + 1):
        for run in window_runs(read_trace(os.path.join(out, f"trace-{name}-{round_}.txt"))):
            runs[run.test].append((round_, run))
        for test, _, workload in TESTS:
            files = os.path.join(out, f"headless-{name}-{round_}-{workload}")
            headless[test][round_] = headless_figures(files + ".txt")
            headless_us[test][round_] = headless_intervals(files + ".trace")

    of_build = f" ({build})" if several_builds else ""
    print(f"\n== With {CONDITION_TITLES[condition]}{of_build}: {rounds} round{'s' if rounds > 1 else ''}, "
          "six runs per test each\n")
    print(f"{'':31}{'window / headless':35}overhead per run")
    print(f"{'test':<9} {'window':>9} {'headless':>9}  {'median (min–max)':<26} {'trace':>5}   {'median':>9} {'trace':>10}")
    verdicts = []
    main_figures = {}
    agree = total = 0
    for test, title, _ in TESTS:
        window = [run.figure_ms for _, run in runs[test]]
        alone = [ms for figures in headless[test].values() for ms in figures]
        ratios, overheads, traced_ratios, traced_overheads = [], [], [], []
        for round_, run in runs[test]:
            session = median(headless[test][round_])
            overheads.append(run.figure_ms - session)
            if session > 0:
                ratios.append(run.figure_ms / session)
            traced = median(headless_us[test][round_])
            traced_overheads.append(run.interval_us - traced)
            traced_ratios.append(run.interval_us / traced)
        for _, run in runs[test]:
            total += 1
            agree += run.agrees()
        print(f"{title:<9} {median(window):>6.1f} ms {median(alone):>6.1f} ms  {span(ratios):<26} "
              f"{median(traced_ratios):>5.2f}   {median(overheads):>6.1f} ms {median(traced_overheads):>7,.0f} µs")
        ratio, overhead = median(ratios), median(overheads)
        main_figures[test] = (median(window), ratio, overhead)
        verdicts.append(f"{title} ratio {ratio:.2f} (≤ {RATIO_TARGETS[test]}): "
                        f"{'met' if ratio <= RATIO_TARGETS[test] else 'not met'}; "
                        f"overhead {overhead:.1f} ms (≤ {OVERHEAD_TARGET_MS:g} ms): "
                        f"{'met' if overhead <= OVERHEAD_TARGET_MS else 'not met'}")

    def part(test, key):
        return [run.parts[key] for _, run in runs[test] if run.parts[key] is not None]

    def mean_of(values):
        """A mean, as a one-element list: the row's median is then that mean."""
        return [statistics.mean(values)] if values else []

    def beyond_passes(test):
        """What a run costs beyond its arithmetic, timed by its own passes: unlike the
        comparison with headless calls, this does not change with the machine's speed."""
        return [run.interval_us - 200 * run.parts["quiet_pass"] for _, run in runs[test] if run.parts["quiet_pass"]]

    def slowed(test):
        """How much longer the workload's own work takes in the window than headless."""
        return [run.parts["rest"] - median(headless_us[test][round_]) for round_, run in runs[test]]

    rows = [
        ("stopwatch interval, from the trace", lambda t: [run.interval_us for _, run in runs[t]], None),
        ("the same headless (tembrel-bench)", lambda t: [v for r in headless_us[t].values() for v in r], None),
        ("pumps that repaint the progress box", lambda t: part(t, "repaint"), "repaint_count"),
        ("first pump of a run that widened the window", lambda t: part(t, "widening"), None),
        ("the other pumps", lambda t: part(t, "other_pumps"), "other_count"),
        ("the progress setText calls", lambda t: part(t, "progress_text"), "progress_count"),
        ("repaint, update, sendEvent, sendPostedEvents", lambda t: part(t, "calls"), "calls_count"),
        ("Start text and showing two boxes", lambda t: part(t, "start"), None),
        ("showing the Stop box and its text", lambda t: part(t, "stop"), None),
        ("the rest: the workload's own work", lambda t: part(t, "rest"), None),
        ("  of which more than headless", lambda t: slowed(t), None),
        ("one pass, after a pump that painted nothing", lambda t: part(t, "quiet_pass"), None),
        ("one pass headless (interval / 200)", lambda t: [v / 200 for r in headless_us[t].values() for v in r], None),
        ("the interval beyond 200 such passes of its own", lambda t: beyond_passes(t), None),
        ("passes held up by over 1 ms: mean loss a run", lambda t: mean_of(part(t, "held_up")), None),
    ]
    print("\nWhere the time goes, per run, inside the stopwatch (medians, µs):\n")
    print(f"{'part':<44}" + "".join(f"{title:>20}" for _, title, _ in TESTS))
    for label, values, count_key in rows:
        cells = []
        for test, _, _ in TESTS:
            found = values(test)
            cell = us(median(found))
            if count_key and found:
                count = round(median(part(test, count_key)))
                if count:
                    cell += f" ({count} × {median(found) / count:,.0f})"
            elif label.startswith("first pump") and found:
                cell += f" ({len(found)} runs)"
            elif label.startswith("passes held up") and found:
                cell += f" ({sum(part(test, 'held_up_count'))} in all)"
            cells.append(cell)
        print(f"{label:<44}" + "".join(f"{cell:>20}" for cell in cells))

    expected = rounds * 18
    if total != expected:
        print(f"\nOnly {total} of the {expected} runs were found in the traces: the benchmark no longer reads them")
    print(f"\nFigures the program wrote that agree with the trace to the millisecond: {agree} of {total}")
    print("Window and headless figures are those the programs wrote, in whole milliseconds; the")
    print("trace columns are the same intervals to the microsecond, from the stopwatch's own readings.")
    print("Targets, judged on the figures (for information):")
    for verdict in verdicts:
        print(f"  {verdict}")
    # Per pass, the medians; and the fastest run's, the machine's own speed: on a shared
    # machine a run either has its processor to itself or loses about a third of it.
    headless_passes = {t: [v / 200 for r in headless_us[t].values() for v in r] for t, _, _ in TESTS}
    for measure, of in (("median", median), ("fastest run", min)):
        window_pass = {t: of(part(t, "quiet_pass")) for t, _, _ in TESTS}
        headless_pass = {t: of(headless_passes[t]) for t, _, _ in TESTS}
        for verdict in pass_verdicts(window_pass, headless_pass, measure):
            print(f"  {verdict}")
    counts_path = os.path.join(out, "atspi-reader.txt")
    if condition == "atspi" and os.path.exists(counts_path):
        with open(counts_path) as counts:
            got = dict(line.split() for line in counts if line.strip())
        print(f"AT-SPI client: {got.get('events', '?')} events of the window handled, "
              f"{got.get('texts', '?')} texts read, {got.get('failures', '?')} failed reads")
    for test, _, _ in TESTS:
        beyond = beyond_passes(test)
        main_figures[test] += (median(beyond),)
    return total == expected and agree == total, main_figures


def summarise_side_by_side(sets, figures):
    """The main figures of each build, one column each, per condition and test."""
    builds = sorted({build for _, _, _, build in sets}, key=[b for _, _, _, b in sets].index)
    print("\n== The builds side by side: window figure, window / headless, overhead per run, "
          "interval beyond its own passes\n")
    for number, build in enumerate(builds, 1):
        print(f"build {number}: {build}")
    print(f"\n{'':<20}" + "".join(f"{f'build {n}':>36}" for n in range(1, len(builds) + 1)))
    for condition in dict.fromkeys(condition for _, condition, _, _ in sets):
        for test, title, _ in TESTS:
            cells = []
            for build in builds:
                name = next(n for n, c, _, b in sets if c == condition and b == build)
                window, ratio, overhead, beyond = figures[name][test]
                cells.append(f"{window:.1f} ms {ratio:5.2f} {overhead:5.1f} ms {us(beyond):>7} µs")
            print(f"{condition + ' ' + title:<20}" + "".join(f"{cell:>36}" for cell in cells))


def summarise_cold(out, number, build, several_builds):
    path = os.path.join(out, f"cold-{number}.txt")
    if not os.path.exists(path):
        return
    with open(path) as cold:
        times = [int(line) for line in cold if line.strip()]
    if not times:
        return
    worst = max(times)
    of_build = f" ({build})" if several_builds else ""
    print(f"\n== Cold start{of_build}: launch to a visible, mapped window, fresh HOME each time, no session bus\n")
    print(f"{len(times)} launches: worst {worst} ms, median {median(times):.0f} ms "
          f"(≤ {COLD_TARGET_MS} ms: {'met' if worst <= COLD_TARGET_MS else 'not met'})")


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out = sys.argv[1]
    with open(os.path.join(out, "sets.txt")) as listed:
        sets = [(name, condition, int(rounds), build)
                for name, condition, rounds, build in (line.rstrip("\n").split("\t") for line in listed if line.strip())]
    builds = list(dict.fromkeys(build for _, _, _, build in sets))
    several_builds = len(builds) > 1
    consistent, figures = True, {}
    for name, condition, rounds, build in sets:
        complete, figures[name] = summarise_set(out, name, condition, rounds, build, several_builds)
        consistent = consistent and complete
    for number, build in enumerate(builds, 1):
        summarise_cold(out, number, build, several_builds)
    if several_builds:
        summarise_side_by_side(sets, figures)
    return 0 if consistent else 1


if __name__ == "__main__":
    sys.exit(main())
