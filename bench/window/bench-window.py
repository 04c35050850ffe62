#!/usr/bin/python3
"""Where a run's time goes in the real window, on Linux (X11) and under Wine. On the
end-to-end tests' desktop (tests/e2e/desktop.py: Xvfb with openbox), each round starts
tembrel-window-parts once for each way of starting a run: "click", the button's click()
inside the program; "key", the test's access key pressed through the X server; "mouse", a
click of the mouse on the button through the X server. Each makes six runs of each test
and times their parts (windowparts.cpp); this prints the medians, what the window adds to
headless, and what the pumps of a run met. On Linux it does so twice, with no accessibility
client and with an AT-SPI client reading the window as a screen reader does
(atspi-reader.py), and then times cold starts of tembrel.

    bench-window.py [--build DIR | --wine DIR] [--rounds N] [--cold N] [--starts LIST]
                    [--conditions LIST] [--cpus LIST] [--out DIR]

  --build DIR        a Linux build tree, with bin/tembrel and bin/tembrel-window-parts
                     (default: build/ at the top of the source tree)
  --wine DIR         a win64 build tree instead, run under Wine in a fresh prefix: its zip
                     tembrel-VERSION-win64.zip, and bin/tembrel-window-parts.exe, which goes
                     beside the zip's programs and DLLs
  --rounds N         rounds (default 5)
  --cold N           cold starts to time, on Linux (default 5; 0 for none)
  --starts LIST      comma-separated, of click, key (the access key pressed and released
                     10 ms later), mouse and keydown (the access key released only after
                     the run; default: click,key,mouse)
  --conditions LIST  on Linux, of plain and atspi (default: both)
  --cpus LIST        where the processes run: one CPU for all of them, or three: the
                     program's; Wine's server's (on Linux, the accessibility buses' and the
                     AT-SPI client's); the X server's, openbox's and this driver's. Default:
                     the one CPU, of those this process may use, idlest over half a second
  --out DIR          keeps the figures, the summary (summary.txt) and the logs there
                     (default: a temporary folder)

The targets it prints are for information: the exit status only says whether it could make
every run and read every run's figure.
"""
import argparse
import os
import queue
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(TOP, "tests", "e2e"))

from desktop import PROGRAM_SETTINGS, Desktop, DesktopError, FakeInput, end_process, end_with_parent  # noqa: E402

WINE64 = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
WINE_PREFIX_SCRIPT = os.path.join(TOP, "tests", "windows", "e2e", "wine-prefix.sh")

TESTS = ("Long", "Short", "Variants")
RUNS = 6  # of each test in a session: as many as the window allows
# How a run is started: in the program, or by the driver through the X server. A key press
# holds the access key for KEY_HELD_S, as a brisk typist does, so that its release comes
# inside the run; "keydown" releases it only once the run has ended.
STARTS = {"click": "in-process click", "key": "key press", "mouse": "mouse click", "keydown": "key held"}
KEY_HELD_S = 0.01
CONDITIONS = {"plain": "no accessibility client", "atspi": "an AT-SPI client reading the window"}
# Beyond what asking the queue once a pass adds to headless, what a run may cost.
OVERHEAD_ALLOWANCE_US = 1000
COLD_TARGET_MS = 1000
RUN_SECONDS = 120  # for a session's next line: its start, or a run of Variants under Wine


class BenchError(Exception):
    """The benchmark could not make a run or read its figure."""


def median(values):
    return statistics.median(values) if values else float("nan")


# ---- where the processes run

def idlest_cpus(count):
    """The COUNT CPUs of those this process may use that were idlest over half a second."""
    def idle_times():
        with open("/proc/stat") as stat:
            return {int(fields[0][3:]): int(fields[4]) + int(fields[5])
                    for fields in (line.split() for line in stat) if fields[0][3:].isdigit()}
    before = idle_times()
    time.sleep(0.5)
    after = idle_times()
    allowed = sorted(os.sched_getaffinity(0))
    return sorted(allowed, key=lambda cpu: after.get(cpu, 0) - before.get(cpu, 0), reverse=True)[:count]


def pin_tree(pid, cpu):
    """Every thread of process PID and of its descendants onto CPU."""
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            os.sched_setaffinity(int(task), {cpu})
            with open(f"/proc/{pid}/task/{task}/children") as children:
                for child in children.read().split():
                    pin_tree(int(child), cpu)
    except (FileNotFoundError, ProcessLookupError):
        pass  # ended meanwhile


def on_cpu(cpu):
    """A child's preexec_fn: it ends with this process and runs on CPU."""
    def prepare():
        end_with_parent()
        os.sched_setaffinity(0, {cpu})
    return prepare


# ---- the program's sessions

def program_env(desktop, settings):
    env = {k: v for k, v in desktop.env().items() if k not in PROGRAM_SETTINGS}
    env["LANG"] = "C.UTF-8"
    env.update(settings)
    return env


def read_lines(stream, lines):
    for line in stream:
        lines.put(line.decode(errors="replace").strip())
    lines.put(None)


def parse_run(words):
    """A "run TEST RUN key=value..." line as a dict."""
    run = {"test": words[1], "run": int(words[2])}
    for field in words[3:]:
        key, value = field.split("=", 1)
        if key == "events":
            run[key] = {} if value == "-" else {t: int(n) for t, n in (e.split(":") for e in value.split(","))}
        elif key == "quarters":
            run[key] = [float(part) for part in value.split(",")]
        else:
            run[key] = float(value)
    return run


def session(desktop, fake_input, command, start, settings, cpu, log_path):
    """One session of tembrel-window-parts: its runs, each a dict of its parts. What it
    printed is kept in LOG_PATH, its standard error in LOG_PATH.stderr."""
    with open(log_path + ".stderr", "ab") as log:
        arguments = [] if start == "click" else ["--from-outside"]
        process = subprocess.Popen(command + arguments, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=log, env=program_env(desktop, settings), start_new_session=True,
                                   preexec_fn=on_cpu(cpu))
    lines = queue.Queue()
    threading.Thread(target=read_lines, args=(process.stdout, lines), daemon=True).start()
    runs = []
    printed = open(log_path, "a")
    try:
        while True:
            try:
                line = lines.get(timeout=RUN_SECONDS)
            except queue.Empty:
                raise BenchError(f"{start}: nothing from the program for {RUN_SECONDS} s; see {log_path}")
            if line is None:
                raise BenchError(f"{start}: the program ended (status {process.wait()}) after {len(runs)} runs; "
                                 f"see {log_path}.stderr")
            printed.write(line + "\n")
            words = line.split()
            if not words:
                continue
            if words[0] == "ready":
                _, _, _, key, x, y = words
                if start in ("key", "keydown"):
                    fake_input.send(key, release=False)
                    if start == "key":
                        time.sleep(KEY_HELD_S)
                        fake_input.send(key, press=False)
                else:
                    # A user's pointer rests on the button before it clicks.
                    fake_input.move(int(x), int(y))
                    time.sleep(0.3)
                    fake_input.click()
            elif words[0] == "run":
                runs.append(parse_run(words))
                if start == "keydown":
                    fake_input.send(key, press=False)
            elif words[0] == "end":
                break
            elif words[0] == "error":
                raise BenchError(f"{start}: {line[len('error '):]}")
    finally:
        printed.close()
        end_process(process, 10)
    if len(runs) != RUNS * len(TESTS):
        raise BenchError(f"{start}: {len(runs)} runs instead of {RUNS * len(TESTS)}")
    return runs


def cold_starts(desktop, binary, count, cpu, tmp, out):
    """Milliseconds from launch to a visible window of tembrel, a fresh home each time."""
    times = []
    for launch in range(1, count + 1):
        home = os.path.join(tmp, f"cold-{launch}")
        folders = {name: os.path.join(home, name) for name in ("config", "cache", "data", "state", "runtime")}
        for folder in folders.values():
            os.makedirs(folder, mode=0o700)
        settings = {"HOME": home, "XDG_CONFIG_HOME": folders["config"], "XDG_CACHE_HOME": folders["cache"],
                    "XDG_DATA_HOME": folders["data"], "XDG_STATE_HOME": folders["state"],
                    "XDG_RUNTIME_DIR": folders["runtime"]}
        env = {k: v for k, v in program_env(desktop, settings).items() if k not in ("XDG_DATA_DIRS", "XDG_CONFIG_DIRS")}
        with open(os.path.join(out, f"tembrel-cold-{launch}.log"), "ab") as log:
            started = time.monotonic()
            process = subprocess.Popen([binary], stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                       env=env, start_new_session=True, preexec_fn=on_cpu(cpu))
        window = None
        while window is None and time.monotonic() - started < 10 and process.poll() is None:
            found = (desktop.run("xdotool", "search", "--onlyvisible", "--pid", str(process.pid)) or "").split()
            window = found[0] if found else time.sleep(0.02)
        shown = time.monotonic()
        if window is None:
            process.kill()
            process.wait()
            raise BenchError(f"cold start {launch}: no visible window after 10 s")
        times.append((shown - started) * 1000)
        desktop.run("wmctrl", "-i", "-c", window)
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        shutil.rmtree(home)
    return times


# ---- Wine

def unpack_for_wine(build, tmp):
    """The zip unpacked, with tembrel-window-parts.exe beside its programs and DLLs."""
    zips = sorted(f for f in os.listdir(build) if f.startswith("tembrel-") and f.endswith("-win64.zip"))
    if not zips:
        raise BenchError(f"no tembrel-VERSION-win64.zip in {build}: make it with cpack first")
    with zipfile.ZipFile(os.path.join(build, zips[0])) as archive:
        archive.extractall(os.path.join(tmp, "unpacked"))
    folder = os.path.join(tmp, "unpacked", zips[0][:-len(".zip")])
    shutil.copy(os.path.join(build, "bin", "tembrel-window-parts.exe"), folder)
    return os.path.join(folder, "tembrel-window-parts.exe")


def make_wine_prefix(desktop, wine, cpu, out):
    """A fresh prefix as the Wine end-to-end test makes it, its server on CPU."""
    with open(os.path.join(out, "wineboot.log"), "ab") as log:
        made = subprocess.run(["bash", "-c", 'wine64=$1 wineserver=$2 disp=$3; . "$4" && make_wine_prefix', "-",
                               WINE64, WINESERVER, desktop.display, WINE_PREFIX_SCRIPT],
                              env=desktop.env(**wine), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                              preexec_fn=on_cpu(cpu))
    if made.returncode != 0:
        raise BenchError(f"no fresh Wine prefix; see {out}/wineboot.log")


# ---- what it prints

def ms(us):
    return f"{us / 1000:.2f}"


def summarise(condition, title, rounds, sessions, starts):
    """The lines for one condition; SESSIONS maps a start to the runs of all its rounds."""
    lines = [f"== With {CONDITIONS[condition]}{title}: {rounds} round{'s' if rounds > 1 else ''}, "
             f"six runs of each test for each start", ""]
    lines.append(f"{'test':<9} {'start':<17} {'headless':>9} {'asking':>9} {'window':>9} {'overhead':>9} "
                 f"{'target':>9} {'ratio':>6} {'pumped':>9} {'by quarter of the pumps':>24} {'busy pumps':>11} "
                 f"{'quiet pump':>11}")
    lines.append(f"{'':<27} {'ms':>9} {'ms':>9} {'ms':>9} {'ms':>9} {'ms':>9} {'':>6} {'ms':>9} {'ms':>24} "
                 f"{'count, ms':>11} {'µs':>11}")
    targets = []
    for test in TESTS:
        for start in starts:
            runs = [r for r in sessions[start] if r["test"] == test]
            headless = median([r["headless"] for r in runs])
            figure = median([r["figure"] for r in runs])
            overhead = median([r["figure"] - r["headless"] for r in runs])
            # A question cannot make a run faster: asking measured below headless met a faster
            # stretch of the machine than headless did, and adds nothing.
            target = max(0, median([r["asking"] - r["headless"] for r in runs])) + OVERHEAD_ALLOWANCE_US
            quarters = "/".join(ms(median([r["quarters"][q] for r in runs])) for q in range(4))
            busy = f"{median([r['busy'] for r in runs]):.0f}, {ms(median([r['busied'] for r in runs]))}"
            quiet = median([(r["pumped"] - r["busied"]) / (r["pumps"] - r["busy"])
                            for r in runs if r["pumps"] > r["busy"]])
            asking = median([r["asking"] for r in runs])
            lines.append(f"{test:<9} {STARTS[start]:<17} {ms(headless):>9} {ms(asking):>9} "
                         f"{ms(figure):>9} {ms(overhead):>9} {ms(target):>9} {figure / headless:>6.2f} "
                         f"{ms(median([r['pumped'] for r in runs])):>9} {quarters:>24} {busy:>11} {quiet:>11.1f}")
            if start == "key" or (start == starts[0] and "key" not in starts):
                targets.append(f"{test}, started by a {STARTS[start]}: overhead {ms(overhead)} ms "
                               f"(≤ {ms(target)} ms, what asking adds + 1 ms): "
                               f"{'met' if overhead <= target else 'not met'}")
    lines += ["", "Events delivered in a run's pumps (mean a run, the most frequent first; one that goes up "
              "to a widget's parents counts at each):"]
    for start in starts:
        for test in TESTS:
            runs = [r for r in sessions[start] if r["test"] == test]
            totals = {}
            for run in runs:
                for kind, count in run["events"].items():
                    totals[kind] = totals.get(kind, 0) + count
            common = sorted(totals.items(), key=lambda item: -item[1])[:6]
            listed = ", ".join(f"{kind} {count / len(runs):.1f}" for kind, count in common) or "none"
            lines.append(f"  {test:<9} {STARTS[start]:<17} {listed}")
    runs = [r for start in starts for r in sessions[start]]
    agree = sum(abs(r["box"] - r["figure"] / 1000) <= 1 for r in runs)
    lines += ["", f"Elapsed boxes whose figure agrees with the run's kept microseconds: {agree} of {len(runs)}",
              "Targets (for information):"] + [f"  {target}" for target in targets]
    return lines, agree == len(runs)


def main():
    parser = argparse.ArgumentParser(usage=__doc__.split("\n\n")[1].strip())
    parser.add_argument("--build")
    parser.add_argument("--wine")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cold", type=int, default=5)
    parser.add_argument("--starts", default="click,key,mouse")
    parser.add_argument("--conditions", default="plain,atspi")
    parser.add_argument("--cpus")
    parser.add_argument("--out")
    args = parser.parse_args()
    starts = args.starts.split(",")
    conditions = ["plain"] if args.wine else args.conditions.split(",")
    if (args.build and args.wine) or args.rounds < 1 or args.cold < 0 or not set(starts) <= set(STARTS) \
            or not set(conditions) <= set(CONDITIONS):
        parser.error("see the usage above")
    cpus = [int(cpu) for cpu in args.cpus.split(",")] if args.cpus else idlest_cpus(1)
    if len(cpus) not in (1, 3):
        parser.error("--cpus takes one CPU or three")
    program_cpu, server_cpu, desktop_cpu = cpus * 3 if len(cpus) == 1 else cpus

    tmp = tempfile.TemporaryDirectory(prefix="tembrel-bench-window-")
    out = os.path.abspath(args.out or os.path.join(tmp.name, "out"))
    os.makedirs(out, exist_ok=True)
    if args.wine:
        build = os.path.abspath(args.wine)
        command = [WINE64, unpack_for_wine(build, tmp.name)]
    else:
        build = os.path.abspath(args.build or os.path.join(TOP, "build"))
        command = [os.path.join(build, "bin", "tembrel-window-parts")]
        for binary in (command[0], os.path.join(build, "bin", "tembrel")):
            if not os.access(binary, os.X_OK):
                parser.error(f"{binary} is missing; build first")

    # This process and what it starts (the X server, openbox) on the desktop's CPU.
    os.sched_setaffinity(0, {desktop_cpu})
    server = "Wine's server" if args.wine else "the accessibility buses and the AT-SPI client"
    if len(cpus) == 1:
        placement = (f"the program, {server}, the X server, openbox and this driver all on CPU {program_cpu}"
                     f"{'' if args.cpus else ' (the idlest over 0.5 s; --cpus to choose)'}")
    else:
        placement = (f"the program on CPU {program_cpu}, {server} on CPU {server_cpu}, "
                     f"the X server, openbox and this driver on CPU {desktop_cpu}")
    report = [f"Window benchmark of {build}{' under Wine' if args.wine else ''}: {placement}", ""]
    print(report[0], file=sys.stderr, flush=True)

    complete = True
    try:
        for condition in conditions:
            with Desktop(os.path.join(out, f"desktop-{condition}"), accessibility=condition == "atspi") as desktop:
                settings, reader, title = {}, None, ""
                if args.wine:
                    settings = {"WINEPREFIX": os.path.join(tmp.name, "prefix"), "WINEDEBUG": "-all",
                                "WINEDLLOVERRIDES": "mscoree,mshtml="}
                    make_wine_prefix(desktop, settings, server_cpu, out)
                    title = " (Wine)"
                if condition == "atspi":
                    for process in desktop.processes:
                        if os.path.basename(process.args[0]) in ("dbus-daemon", "at-spi-bus-launcher"):
                            pin_tree(process.pid, server_cpu)
                    reader = start_reader(desktop, os.path.basename(command[0]), server_cpu, out)
                sessions = {start: [] for start in starts}
                fake_input = FakeInput(desktop.display)
                try:
                    for round_ in range(1, args.rounds + 1):
                        for start in starts:
                            print(f"bench-window: {condition}, round {round_} of {args.rounds}, {STARTS[start]}",
                                  file=sys.stderr, flush=True)
                            log = os.path.join(out, f"session-{condition}-{round_}-{start}.txt")
                            sessions[start] += session(desktop, fake_input, command, start, settings, program_cpu, log)
                finally:
                    fake_input.close()
                    if args.wine:
                        subprocess.run([WINESERVER, "-k"], env=desktop.env(**settings), capture_output=True)
                    counts = stop_reader(reader, out) if reader else None
                lines, agreed = summarise(condition, title, args.rounds, sessions, starts)
                complete = complete and agreed
                if counts:
                    lines.append(f"AT-SPI client: {counts.get('events', '?')} events of the window handled, "
                                 f"{counts.get('texts', '?')} texts read, {counts.get('failures', '?')} failed reads")
                report += lines + [""]
        if args.cold and not args.wine:
            with Desktop(os.path.join(out, "desktop-cold"), accessibility=False) as desktop:
                times = cold_starts(desktop, os.path.join(build, "bin", "tembrel"), args.cold, program_cpu,
                                    tmp.name, out)
            report += ["== Cold start: launch to a visible, mapped window, fresh HOME each time, no session bus", "",
                       f"{len(times)} launches: worst {max(times):.0f} ms, median {median(times):.0f} ms "
                       f"(≤ {COLD_TARGET_MS} ms: {'met' if max(times) <= COLD_TARGET_MS else 'not met'})", ""]
    except (BenchError, DesktopError) as error:
        print(f"bench-window: {error}", file=sys.stderr)
        return 1
    finally:
        with open(os.path.join(out, "summary.txt"), "w") as summary:
            summary.write("\n".join(report))
        tmp.cleanup()
    print("\n".join(report))
    return 0 if complete else 1


def start_reader(desktop, program, cpu, out):
    """atspi-reader.py following the program's window, once its listeners are registered."""
    ready = os.path.join(out, "atspi-reader.log")
    with open(ready, "wb") as log:
        reader = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "atspi-reader.py"), program,
                                   os.path.join(out, "atspi-reader.txt")], stdin=subprocess.DEVNULL, stdout=log,
                                  stderr=subprocess.STDOUT, env=desktop.env(), start_new_session=True,
                                  preexec_fn=on_cpu(cpu))
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline and reader.poll() is None:
        with open(ready) as log:
            if "listening" in log.read():
                return reader
        time.sleep(0.1)
    reader.kill()
    raise BenchError(f"the AT-SPI client did not start; see {ready}")


def stop_reader(reader, out):
    """The reader's counts: events handled, texts read, failed reads."""
    reader.send_signal(signal.SIGTERM)
    try:
        reader.wait(10)
    except subprocess.TimeoutExpired:
        reader.kill()
        reader.wait()
    try:
        with open(os.path.join(out, "atspi-reader.txt")) as counts:
            return dict(line.split() for line in counts if line.strip())
    except FileNotFoundError:
        return None


if __name__ == "__main__":
    sys.exit(main())
