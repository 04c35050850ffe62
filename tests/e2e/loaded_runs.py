#!/usr/bin/python3
"""The end-to-end tests, run again and again on a machine unlike this one: each CTest run
is held to the CPUs given and runs under under-condition.sh, busy (two stress-ng workers
beside it on each of those CPUs) or slow (all of it on a quarter of one CPU).

    loaded_runs.py [--runs N] [--cpus LIST] [--condition busy|slow] [-- CTEST ARGUMENTS]

Defaults: 10 runs, busy, on CPUs 0-3 (taskset's list), of `ctest --preset release -R e2e
-j4`. Prints each run's counts and wall time and then the totals: runs, scenarios,
passed, no verdict (skipped, with the reason) and failed, and how many attempts of the
checks that rest on timing gave no verdict (each tried again, up to a number of times);
the status is 1 if any scenario failed.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
UNDER_CONDITION = os.path.join(HERE, "under-condition.sh")
CONDITIONS = {"busy": "each CPU shared with two stress-ng workers", "slow": "held to a quarter of one CPU"}
# under-condition.sh's closing line: "under-condition: busy (...): 93.21 s, status 8".
CLOSING_LINE = re.compile(r"^under-condition: .*: (\d+\.\d+) s, status \d+$", re.MULTILINE)


def read_run(junit):
    """{scenario: (outcome, the line that says why, attempts tried again)} of the e2e_window
    tests."""
    outcomes = {}
    for case in ElementTree.parse(junit).getroot().iter("testcase"):
        name = case.get("name")
        if not name.startswith("e2e_window"):
            continue
        output = (case.findtext("system-out") or "").strip()
        if case.get("status") in ("notrun", "disabled") or case.find("skipped") is not None:
            outcome = "no verdict"
        elif case.get("status") == "fail" or case.find("failure") is not None:
            outcome = "failed"
        else:
            outcome = "passed"
        lines = output.splitlines()
        said = next((line for start in ("skipped:", "AssertionError", "FAIL:", "ERROR:")
                     for line in lines if line.startswith(start)), lines[0] if lines else "")
        outcomes[name] = (outcome, said, sum("gave no verdict: " in line for line in lines))
    return outcomes


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--cpus", default="0-3")
    parser.add_argument("--condition", choices=CONDITIONS, default="busy")
    parser.add_argument("ctest", nargs="*", default=["--preset", "release", "-R", "e2e", "-j4"])
    options = parser.parse_args()

    totals = {"passed": 0, "no verdict": 0, "failed": 0}
    tried_again = 0
    notes = []
    with tempfile.TemporaryDirectory(prefix="tembrel-loaded-") as tmp:
        for run in range(1, options.runs + 1):
            junit = os.path.join(tmp, f"run-{run}.xml")
            done = subprocess.run(["taskset", "-c", options.cpus, "bash", UNDER_CONDITION, options.condition,
                                   "ctest", *options.ctest, "--output-junit", junit],
                                  cwd=SOURCE, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if not os.path.exists(junit):
                print(f"run {run}: ctest wrote no results; {done.stderr.strip()}", flush=True)
                totals["failed"] += 1
                continue
            outcomes = read_run(junit)
            counts = {outcome: sum(o == outcome for o, _, _ in outcomes.values()) for outcome in totals}
            for outcome in totals:
                totals[outcome] += counts[outcome]
            again = sum(a for _, _, a in outcomes.values())
            tried_again += again
            for name, (outcome, said, _) in sorted(outcomes.items()):
                if outcome != "passed":
                    notes.append(f"run {run}: {name} {outcome}: {said}")
            print(f"run {run}: {len(outcomes)} scenarios, {counts['passed']} passed, "
                  f"{counts['no verdict']} no verdict, {counts['failed']} failed; "
                  f"{again} attempts gave no verdict; {CLOSING_LINE.search(done.stderr).group(1)} s", flush=True)
    scenarios = sum(totals.values())
    print(f"{options.runs} runs on CPUs {options.cpus}, {CONDITIONS[options.condition]}: {scenarios} scenarios, "
          f"{totals['passed']} passed, {totals['no verdict']} no verdict, {totals['failed']} failed; "
          f"{tried_again} attempts gave no verdict")
    for note in notes:
        print(note)
    return 1 if totals["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
