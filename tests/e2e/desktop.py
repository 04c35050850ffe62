"""A desktop of its own for the end-to-end tests and the window benchmark: an X server
(Xvfb, 96 DPI, its display number chosen by the server itself), openbox managing it, and
on demand a session bus with the accessibility bus that a screen reader would start.
Nothing here talks to the caller's own display or session bus.

    with Desktop(logs) as desktop:
        program = desktop.start_program([binary], "title")
        desktop.key("alt+l")
        program.box_texts()          # what a screen reader reads, over AT-SPI

A screenshot is a Picture; a control is found by its accessible name.

A check that rests on timing (slices of the program's time, deadlines) measures whether
that timing held, and where it did not, on a busy machine, tries again and then gives no
verdict: a skip with the reason, never a pass or a failure (NoVerdict, attempt,
run_tests).
"""
import ctypes
import glob
import io
import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest


def end_with_parent():
    """In a child, before it runs: it is told to end (SIGTERM) when this process dies, also
    when this process dies in a way that runs no clean-up (a crash in a library)."""
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)

# The program's settings that would change its size or its texts, cleared for each start.
PROGRAM_SETTINGS = ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                    "QT_FONT_DPI", "QT_ENABLE_HIGHDPI_SCALING", "QT_AUTO_SCREEN_SCALE_FACTOR",
                    "QT_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "QT_STYLE_OVERRIDE", "LD_PRELOAD",
                    "LC_ALL", "LANGUAGE", "LC_TIME", "LC_NUMERIC", "LC_CTYPE")


class DesktopError(Exception):
    """The desktop or the program could not be brought to the state a check needs."""


# The program's clocks made this many times as fast, for its process alone (libfaketime):
# its millisecond count, its monotonic clock and its time of day. A Variants run of 20 ms
# then counts as 2 s: a figure of seconds, and a run long enough to show its progress, as
# on a slow machine, with nothing stopped or sliced from outside.
FASTER_CLOCK = 100


def faster_clock():
    """The settings that make the program's clocks FASTER_CLOCK times as fast."""
    found = sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1"))
    if not found:
        raise DesktopError("libfaketime is not installed (Debian's package libfaketime)")
    return {"LD_PRELOAD": found[0], "FAKETIME": f"+0 x{FASTER_CLOCK}", "FAKETIME_NO_CACHE": "1"}


class WhatItDid:
    """The log of what the program did, written as it happened by the library that the
    tests preload into it (whatitdid.cpp): its box texts, boxes shown, passes of the pump
    and the events that end it, one line each."""

    def __init__(self, path):
        self.path = path
        if os.path.exists(path):
            os.remove(path)

    def settings(self, stop_at=None):
        """The settings that log what the program did; with STOP_AT, the program stops
        itself right after its first line that begins so (Program.wait_stopped)."""
        library = os.environ.get("WHATITDID", "")
        if not os.path.exists(library):
            raise DesktopError(f"no library to log what the program did (WHATITDID={library!r})")
        settings = {"LD_PRELOAD": library, "TEMBREL_WHAT_IT_DID": self.path}
        if stop_at:
            settings["TEMBREL_WHAT_IT_DID_STOP_AT"] = stop_at
        return settings

    def lines(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as log:
                return log.read().splitlines()
        except FileNotFoundError:
            return []


def combined(binary, *settings):
    """The settings given, one dictionary, with their libraries to preload joined; where
    BINARY loads the address sanitizer's runtime, that runtime is told that it need not
    come first."""
    together = {}
    for one in settings:
        for name, value in one.items():
            together[name] = f"{together[name]}:{value}" if name == "LD_PRELOAD" and name in together else value
    if "LD_PRELOAD" in together and sanitized(binary):
        together["ASAN_OPTIONS"] = "verify_asan_link_order=0"
    return together


def sanitized(binary):
    """Whether BINARY was built with the address sanitizer, whose runtime it then loads."""
    with open(binary, "rb") as program:
        return b"libasan.so" in program.read()


# Slices of the program's time (Program.run_a_slice) are sized to one of its runs, as
# measured on this machine (Slicing), so that the looks between slices see a run at many
# moments whatever the machine's speed: a twentieth of the run each, and at most a fifth
# before the looks may have missed something. A busy machine that keeps this process from
# stopping the program in time makes a slice longer.
SLICES_PER_RUN = 20
LONGEST_SLICE_OF_A_RUN = 1 / 5
# How often a check that rests on timing is tried, on a program started afresh each time,
# before it gives no verdict: on a machine whose every CPU is shared, most attempts of a
# check in slices can find a slice run too long.
ATTEMPTS = 10


class NoVerdict(unittest.SkipTest):
    """The timing that a check rests on did not hold, so its outcome says nothing about the
    program: a skip with the reason, never a pass or a failure."""

    def __init__(self, reason):
        super().__init__(f"no verdict: {reason}")
        self.reason = reason


def attempt(name, check, restart):
    """CHECK(), which rests on timing, tried up to ATTEMPTS times while it gives no verdict,
    with RESTART() before each attempt after the first; then no verdict, with the reason of
    each attempt. Each attempt without a verdict is reported on stderr, under NAME."""
    reasons = []
    for number in range(ATTEMPTS):
        if number:
            restart()
        try:
            return check()
        except NoVerdict as no_verdict:
            reasons.append(no_verdict.reason)
            print(f"# {name}: attempt {number + 1} of {ATTEMPTS} gave no verdict: {no_verdict.reason}",
                  file=sys.stderr)
    raise NoVerdict(f"{ATTEMPTS} attempts: " + "; ".join(reasons))


class Slicing:
    """Slices of the program's time for a run that took RUN seconds of it."""

    def __init__(self, run):
        self.run = run
        self.slice = run / SLICES_PER_RUN
        self.longest = run * LONGEST_SLICE_OF_A_RUN

    def check_kept(self, sliced):
        """No verdict where a slice of SLICED, (ran, waited) each, ran much longer than
        asked: what the program showed during it went unseen."""
        longest = max((ran for ran, _ in sliced), default=0)
        if longest > self.longest:
            raise NoVerdict(f"a slice ran {longest * 1e3:.1f} ms instead of {self.slice * 1e3:.1f} ms (at most "
                            f"{self.longest * 1e3:.1f} ms, a fifth of a {self.run * 1e3:.1f} ms run), in {len(sliced)} "
                            "slices")

    def check_given(self, sliced):
        """No verdict where the busy machine kept the program waiting for a CPU for half of
        the time of the slices SLICED or more: it had too little of it to get anywhere."""
        waited = sum(waited for _, waited in sliced)
        if sliced and waited >= len(sliced) * self.slice / 2:
            raise NoVerdict(f"the program waited {waited * 1e3:.0f} ms for a CPU in {len(sliced)} slices "
                            f"of {self.slice * 1e3:.1f} ms")


def run_tests(argv):
    """Runs the tests of __main__ that ARGV names, and returns the exit status: 77 when
    every test it ran was skipped, or when none failed and one gave no verdict, after a
    first line with the reasons, where the test command's summary takes the reason of a
    skip from: a scenario passes only where every check in it had its verdict."""
    report = io.StringIO()
    result = unittest.main(argv=argv, exit=False, verbosity=2,
                           testRunner=unittest.TextTestRunner(stream=report, verbosity=2)).result
    no_verdict = any(reason.startswith("no verdict: ") for _, reason in result.skipped)
    skipped = result.wasSuccessful() and result.testsRun and (len(result.skipped) == result.testsRun or no_verdict)
    if skipped:
        print("skipped:", "; ".join(sorted({reason for _, reason in result.skipped})))
    print(report.getvalue(), end="")
    if skipped:
        return 77
    return 0 if result.wasSuccessful() else 1


def end_process(process, seconds=5):
    """Ends PROCESS if it still runs: woken and asked to end (SIGCONT, so that a stopped one
    hears it, then SIGTERM), killed after SECONDS."""
    if process.poll() is not None:
        return
    try:
        os.kill(process.pid, signal.SIGCONT)
        process.terminate()
        process.wait(seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    except ProcessLookupError:
        pass


def poll(seconds, condition, interval=0.1):
    """condition()'s first true answer within SECONDS, asked every INTERVAL seconds (0: as
    often as it can be), else its last answer."""
    deadline = time.monotonic() + seconds
    while True:
        answer = condition()
        if answer or time.monotonic() >= deadline:
            return answer
        time.sleep(interval)


class Picture:
    """A screenshot: width, height and its pixels as (r, g, b)."""

    def __init__(self, ppm):
        fields, offset = [], 0
        while len(fields) < 4:  # P6 WIDTH HEIGHT MAXVAL, then one byte of white space
            while ppm[offset:offset + 1].isspace():
                offset += 1
            end = offset
            while not ppm[end:end + 1].isspace():
                end += 1
            fields.append(ppm[offset:end])
            offset = end
        if fields[0] != b"P6" or fields[3] != b"255":
            raise DesktopError(f"not an 8-bit PPM picture: {fields}")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.data = ppm[offset + 1:offset + 1 + 3 * self.width * self.height]

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self.data[at:at + 3])

    def pixels(self, rect):
        x, y, w, h = rect
        return [self.pixel(i, j) for j in range(y, min(y + h, self.height)) for i in range(x, min(x + w, self.width))]

    def fraction_of(self, rect, colour):
        """The fraction of the pixels in RECT (x, y, w, h) that are COLOUR."""
        pixels = self.pixels(rect)
        return sum(p == colour for p in pixels) / len(pixels) if pixels else 1.0

    def colours(self, rect):
        return len(set(self.pixels(rect)))

    def differing(self, other, rect, tolerance=0):
        """How many pixels of RECT differ between this picture and OTHER, by more than
        TOLERANCE in a colour channel."""
        pairs = zip(self.pixels(rect), other.pixels(rect))
        return sum(max(abs(x - y) for x, y in zip(a, b)) > tolerance for a, b in pairs)

    def save(self, path):
        """As a PNG file, through ImageMagick."""
        ppm = b"P6\n%d %d\n255\n" % (self.width, self.height) + self.data
        subprocess.run(["convert", "ppm:-", f"png:{path}"], input=ppm, check=False)


class Desktop:
    def __init__(self, logs, accessibility=True, decorated=True):
        self.logs = logs
        self.accessibility = accessibility
        self.decorated = decorated
        self.tmp = tempfile.TemporaryDirectory(prefix="tembrel-desktop-")
        self.display = None
        self.bus_address = None
        self.client = None
        self.processes = []
        os.makedirs(logs, exist_ok=True)

    def __enter__(self):
        try:
            self.start_x()
            if self.accessibility:
                self.start_buses()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *_):
        self.close()

    # ---- processes

    def log(self, name):
        return open(os.path.join(self.logs, name), "ab")

    def spawn(self, args, log, env=None):
        with self.log(log) as out:
            process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                       env=env or self.env(), start_new_session=True, preexec_fn=end_with_parent)
        self.processes.append(process)
        return process

    def env(self, **settings):
        """The environment of a client of this desktop."""
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["DISPLAY"] = f":{self.display}"
        # No bus where there is none of ours: an address where none listens, so that no
        # client starts one for the display on its own (D-Bus autolaunch).
        env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address or f"unix:path={self.tmp.name}/no-session-bus"
        env["XDG_RUNTIME_DIR"] = os.path.join(self.tmp.name, "runtime")
        env["XDG_CACHE_HOME"] = os.path.join(self.tmp.name, "cache")
        env.update(settings)
        return env

    def run(self, *args, timeout=10, check=False):
        """Runs ARGS on this desktop; returns its output, or None when it failed."""
        try:
            done = subprocess.run(args, env=self.env(), stdin=subprocess.DEVNULL, capture_output=True,
                                  timeout=timeout)
        except subprocess.TimeoutExpired:
            done = None
        if done is None or done.returncode != 0:
            if check:
                raise DesktopError(f"{' '.join(args)} failed: {done.stderr.decode() if done else 'timed out'}")
            return None
        return done.stdout.decode(errors="replace")

    def close(self):
        for process in reversed(self.processes):
            end_process(process)
        self.processes = []
        self.tmp.cleanup()

    # ---- the X server, openbox, the buses

    def start_x(self):
        read, write = os.pipe()
        # -noreset: a server that resets when its last client leaves drops the connections
        # still being set up. The first wmctrl below, leaving before openbox has finished
        # connecting, made openbox fail to open the display about once in 200 starts.
        with self.log("xvfb.log") as out:
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-dpi", "96",
                                     "-noreset", "-nolisten", "tcp"], stdin=subprocess.DEVNULL, stdout=out,
                                    stderr=subprocess.STDOUT, pass_fds=(write,), start_new_session=True,
                                    preexec_fn=end_with_parent)
        self.processes.append(xvfb)
        os.close(write)
        with os.fdopen(read) as pipe:
            number = pipe.readline().strip()  # written once the server listens
        if not number.isdigit():
            raise DesktopError(f"Xvfb gave no display number; see {self.logs}/xvfb.log")
        self.display = number

        # openbox with its stock configuration, whatever the user's own is; undecorated,
        # without a frame at all.
        os.makedirs(os.path.join(self.tmp.name, "config", "openbox"))
        if not self.decorated:
            with open(os.path.join(self.tmp.name, "config", "openbox", "rc.xml"), "w") as rc:
                rc.write('<?xml version="1.0"?>\n<openbox_config xmlns="http://openbox.org/3.4/rc">\n'
                         '  <theme><keepBorder>no</keepBorder></theme>\n'
                         '  <applications><application class="*"><decor>no</decor></application></applications>\n'
                         '</openbox_config>\n')
        openbox = self.spawn(["openbox", "--sm-disable"], "openbox.log",
                             self.env(XDG_CONFIG_HOME=os.path.join(self.tmp.name, "config")))
        answered = poll(10, lambda: openbox.poll() is not None or self.run("wmctrl", "-m") is not None)
        if not answered or openbox.poll() is not None:
            with open(os.path.join(self.logs, "openbox.log"), errors="replace") as log:
                last_words = (log.read().strip().splitlines() or ["nothing"])[-1]
            ended = "" if openbox.poll() is None else f" (it ended with status {openbox.returncode})"
            raise DesktopError(f"openbox does not answer on :{self.display}{ended}, its log ends: {last_words}; "
                               f"see {self.logs}/openbox.log")
        # openbox answers wmctrl as soon as it owns the screen, before it has finished
        # starting; a window mapped in between is never managed and stays unmapped for
        # good. So a probe window must be managed first; its map is asked for again until
        # it is.
        probe = self.spawn(["xmessage", "-name", "wm-probe", "-title", "wm-probe", "window manager probe"],
                           "wm-probe.log")
        try:
            if not poll(10, self.probe_managed):
                raise DesktopError(f"openbox did not manage a probe window; see {self.logs}/openbox.log")
        finally:
            probe.terminate()
            probe.wait()

    def probe_managed(self):
        found = (self.run("xdotool", "search", "--name", "^wm-probe$") or "").split()
        if not found:
            return False
        if f"0x{int(found[0]):x}" in (self.run("xprop", "-root", "_NET_CLIENT_LIST") or "").lower():
            return True
        self.run("xdotool", "windowmap", found[0])
        time.sleep(0.2)
        return False

    def start_buses(self):
        """A session bus with an accessibility bus, as a desktop with a screen reader has
        them, accessibility turned on: what AT-SPI reads is what a screen reader reads."""
        runtime = os.path.join(self.tmp.name, "runtime")
        os.makedirs(runtime, mode=0o700)
        read, write = os.pipe()
        with self.log("dbus.log") as out:
            # In this desktop's own runtime folder: the accessibility bus that it starts on
            # demand puts its socket there, not in one path that every desktop would share.
            bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={write}"],
                                   stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT, env=self.env(),
                                   pass_fds=(write,), start_new_session=True, preexec_fn=end_with_parent)
        self.processes.append(bus)
        os.close(write)
        with os.fdopen(read) as pipe:
            self.bus_address = pipe.readline().strip()
        if not self.bus_address:
            raise DesktopError(f"the session bus gave no address; see {self.logs}/dbus.log")
        self.spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], "at-spi.log")
        if not poll(10, lambda: self.run("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                         "/org/a11y/bus", "org.a11y.Bus.GetAddress") is not None):
            raise DesktopError(f"the accessibility bus does not answer; see {self.logs}/at-spi.log")
        for status in ("IsEnabled", "ScreenReaderEnabled"):
            self.run("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                     "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", f"string:{status}",
                     "variant:boolean:true", check=True)

    @property
    def a11y(self):
        """This process's AT-SPI client of the desktop, made when first asked for."""
        if self.client is None:
            if not self.bus_address:
                raise DesktopError("a desktop without the accessibility bus")
            self.client = Accessibility(self)
        return self.client

    def settle(self, seconds):
        """Whether, within SECONDS, every process of this desktop (what it started, and what
        they started in their sessions: the buses, a screen reader, the program) has done
        what it was given to do: all asleep, none given CPU time, over two looks a quarter
        of a second apart. However slow the machine, a process that still has work is
        running or waiting for a CPU, which the looks see."""
        sessions = {process.pid for process in self.processes}

        def looks():
            taken = {}
            for entry in os.listdir("/proc"):
                if not entry.isdigit():
                    continue
                try:
                    with open(f"/proc/{entry}/stat") as file:
                        fields = file.read().rsplit(")", 1)[1].split()
                except OSError:
                    continue
                # state, ..., session (the fourth after the name), ..., user and system time
                if int(fields[3]) in sessions:
                    taken[entry] = (fields[0], int(fields[11]) + int(fields[12]))
            return taken

        def still():
            first = looks()
            time.sleep(0.25)
            second = looks()
            return all(state not in "RD" for state, _ in second.values()) and all(
                first.get(pid, (None, time_))[1] == time_ for pid, (_, time_) in second.items())
        return poll(seconds, still, interval=0)

    # ---- what the user does

    def key(self, *keys):
        self.run("xdotool", "key", *keys, check=True)

    def xdotool(self, *args):
        self.run("xdotool", *args, check=True)

    def clipboard(self):
        return self.run("xclip", "-o", "-selection", "clipboard", timeout=5)

    def start_program(self, command, name, settings=(), xresources=None, window_seconds=10, main_window=True):
        """Starts COMMAND with the settings VAR=VALUE given, and the X resources given; with
        MAIN_WINDOW false, returns at once, whatever window it shows."""
        return Program(self, command, name, dict(setting.split("=", 1) for setting in settings), xresources,
                       window_seconds, main_window)


class Program:
    """The program on the desktop, its window found, active and painted (unless it was not
    asked for its main window: then its window is None until the caller finds one)."""

    def __init__(self, desktop, command, name, settings, xresources, window_seconds, main_window):
        self.desktop = desktop
        self.name = name
        env = {k: v for k, v in desktop.env().items() if k not in PROGRAM_SETTINGS}
        env["LANG"] = "C.UTF-8"
        env.update(settings)
        self.scale = 2 if settings.get("QT_SCALE_FACTOR") == "2" or xresources == "Xft.dpi: 192" else 1
        if xresources:
            subprocess.run(["xrdb", "-merge"], input=xresources.encode(), env=desktop.env(), check=True)
        self.xresources = xresources
        self.process = desktop.spawn(command, f"tembrel-{name}.log", env)
        self.pid = self.process.pid
        self.exit_status = None
        self.niced = False
        self.window = None
        if not main_window:
            return
        self.window = poll(window_seconds, self.find_window)
        if not self.alive():
            raise DesktopError(f"the program ended with status {self.wait_exit(0)} before showing a window")
        if not self.window:
            raise DesktopError(f"no visible window of the process after {window_seconds} s")
        if not poll(10, self.is_active):
            raise DesktopError(f"window {self.window} never became active")
        if not poll(10, self.is_painted):
            raise DesktopError(f"window {self.window} never painted")

    def find_window(self):
        if not self.alive():
            return "gone"
        found = (self.desktop.run("xdotool", "search", "--onlyvisible", "--pid", str(self.pid)) or "").split()
        return found[0] if found else None

    def is_active(self):
        return (self.desktop.run("xdotool", "getactivewindow") or "").strip() == self.window

    def is_painted(self):
        """The dialog's background in the top-left corner, and "&Run ALL 3" drawn in more
        than one colour."""
        shot = self.screenshot()
        s = self.scale
        return shot is not None and shot.pixel(2, 2) != (0, 0, 0) and shot.colours((160 * s, 328 * s, 81 * s, 33 * s)) > 1

    def alive(self):
        return self.process.poll() is None

    def wait_exit(self, seconds):
        """The exit status within SECONDS, or None while it still runs."""
        try:
            self.exit_status = self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            return None
        return self.exit_status

    def stop(self):
        self.signal(signal.SIGSTOP)

    def cont(self):
        self.signal(signal.SIGCONT)

    def run_a_slice(self, seconds):
        """Lets the stopped program run for SECONDS, as on a machine many times slower, and
        stops it again. This process waits for the end of the slice without sleeping, and
        runs before the program: a loaded machine, late to wake a sleeper or to give this
        process its turn, would make slices many times longer (prioritise_slices). Returns
        what the slice really was once the
        program stands still, in seconds: how long it ran (more than SECONDS where this
        process was kept from stopping it in time) and how long it waited for a CPU (a busy
        machine's doing). Where it ended in the slice, how long it ran is the slice's length
        on this process's clock, the most it can have run; None once it has ended."""
        before = self.schedule()
        if before is None:
            return None
        if not self.niced:
            self.prioritise_slices()
            self.niced = True
        started = time.monotonic()
        self.cont()
        while time.monotonic() < started + seconds:
            pass
        self.stop()
        stopped = time.monotonic()
        self.stand_still()
        after = self.schedule()
        if after is None:
            return stopped - started, 0.0
        return after[0] - before[0], after[1] - before[1]

    def prioritise_slices(self):
        """This process first, the program's main thread second, and a busy machine's other
        work after both, where this process may raise priorities (as root): a CPU-bound
        process beside each CPU otherwise takes turns with both, and a slice ends when this
        process next has a turn. Elsewhere the program's main thread comes last of all."""
        if os.geteuid() == 0:
            os.setpriority(os.PRIO_PROCESS, 0, -20)
            os.setpriority(os.PRIO_PROCESS, self.pid, -10)
        else:
            os.setpriority(os.PRIO_PROCESS, self.pid, 19)

    def schedule(self):
        """(ran, waited) of the program's main thread, the one that runs the workloads, in
        seconds: the CPU time it has had, and the time it has waited for a CPU while it
        could run. Exact while it stands still; None once it has ended."""
        if not self.alive():
            return None
        try:
            with open(f"/proc/{self.pid}/schedstat") as file:
                ran, waited = file.read().split()[:2]
        except (OSError, ValueError):
            return None
        return int(ran) / 1e9, int(waited) / 1e9

    def wait_stopped(self, seconds):
        """Whether the program stands stopped within SECONDS, by its own SIGSTOP or ours."""
        return poll(seconds, lambda: self.state() in ("t", "T"), interval=0.001)

    def state(self):
        """The main thread's state as /proc has it ("R", "S", "T", ...), or None once gone."""
        try:
            with open(f"/proc/{self.pid}/stat") as file:
                return file.read().rsplit(")", 1)[1].split()[0]
        except (OSError, IndexError):
            return None

    def stand_still(self):
        """Waits until the main thread has stopped on the SIGSTOP sent to it, or has ended:
        the signal is delivered as the thread next runs."""
        deadline = time.monotonic() + 1
        while time.monotonic() < deadline:
            state = self.state()
            if state is None or state in "tTZX":
                return
            os.sched_yield()

    def delete_window(self):
        """WM_DELETE_WINDOW, sent as a window manager sends it when the close box is
        clicked: at once, in order behind what was sent before."""
        from Xlib import X, display, protocol
        connection = display.Display(f":{self.desktop.display}")
        try:
            window = connection.create_resource_object("window", int(self.window))
            protocols, delete = connection.intern_atom("WM_PROTOCOLS"), connection.intern_atom("WM_DELETE_WINDOW")
            window.send_event(protocol.event.ClientMessage(window=window, client_type=protocols,
                                                           data=(32, [delete, X.CurrentTime, 0, 0, 0])))
            connection.sync()
        finally:
            connection.close()

    def signal(self, number):
        if self.alive():  # not once it has ended: its process id may be another's by then
            os.kill(self.pid, number)

    def close(self):
        end_process(self.process)
        if self.xresources:
            self.desktop.run("xrdb", "-remove")

    # ---- what its window shows, from outside

    def screenshot(self):
        """The client area as the screen shows it, or None once the window is gone. Taken
        from the root window: ImageMagick's import, asked for a window that has just gone,
        would wait for one to be picked with the mouse."""
        geometry = self.client_geometry(viewable=True)
        if geometry is None:
            return None
        x, y, w, h = geometry
        try:
            ppm = subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8",
                                  "ppm:-"], env=self.desktop.env(), capture_output=True, timeout=10).stdout
            return Picture(ppm) if ppm else None
        except (subprocess.TimeoutExpired, DesktopError, ValueError):
            return None

    def property(self, name):
        return self.desktop.run("xprop", "-id", self.window, name) or ""

    def title(self):
        text = self.property("_NET_WM_NAME")
        return text.split("= ", 1)[1].strip().strip('"') if "= " in text else None

    def client_geometry(self, viewable=False):
        """x, y (on the screen), width and height of the client area, as xwininfo says; None
        where it says nothing, or, if asked, where the window is not viewable."""
        info = self.desktop.run("xwininfo", "-id", self.window) or ""
        fields = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            fields[key] = value.strip()
        if viewable and fields.get("Map State") != "IsViewable":
            return None
        try:
            return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                    int(fields["Width"]), int(fields["Height"]))
        except (KeyError, ValueError):
            return None

    def client_size(self):
        geometry = self.client_geometry()
        return geometry and geometry[2:]

    def frame_width(self):
        """Left + right of the frame the window manager put around the window."""
        text = self.property("_NET_FRAME_EXTENTS")
        if "= " not in text:
            return None
        left, right, _, _ = (int(v) for v in text.split("= ", 1)[1].split(","))
        return left + right

    def outer_width(self):
        size, frame = self.client_size(), self.frame_width()
        return size[0] + frame if size and frame is not None else None

    def settled_outer_width(self):
        """The outer width once it reads the same twice 100 ms apart, or None."""
        def settled():
            first = self.outer_width()
            time.sleep(0.1)
            return first if first is not None and first == self.outer_width() else None
        return poll(5, settled)

    def viewable(self):
        return "IsViewable" in (self.desktop.run("xwininfo", "-id", self.window) or "")

    def click(self, x, y):
        self.desktop.xdotool("mousemove", "--window", self.window, str(x), str(y), "click", "1")

    # ---- what a screen reader reads

    def box_texts(self):
        """{accessible name: text} of the result boxes showing."""
        return {box["name"]: box["text"] for box in self.desktop.a11y.boxes(self.pid)}

    def boxes(self):
        return self.desktop.a11y.boxes(self.pid)


class Accessibility:
    """The AT-SPI client of this desktop, in this process: one desktop per process, as
    libatspi binds itself to the first accessibility bus it finds."""

    def __init__(self, desktop):
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = desktop.bus_address
        os.environ["DISPLAY"] = f":{desktop.display}"
        import warnings
        warnings.filterwarnings("ignore", category=ImportWarning)  # PyGObject's importer, under unittest
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        self.Atspi = Atspi
        Atspi.init()
        self.text_roles = {Atspi.Role.TEXT, Atspi.Role.ENTRY}
        self.listeners = []

    def record(self, event_type):
        """The events of EVENT_TYPE ("object:text-changed:insert") from now on, each as its
        (source, data), in the order they came, gathered while wait_events runs."""
        events = []
        listener = self.Atspi.EventListener.new(lambda event: events.append((event.source, event.any_data)))
        listener.register(event_type)
        self.listeners.append(listener)
        return events

    def wait_events(self, seconds, condition):
        """Takes in the events that come until CONDITION() is true, or SECONDS have passed;
        returns CONDITION()'s last answer."""
        from gi.repository import GLib
        context = GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while True:
            while context.iteration(False):
                pass
            answer = condition()
            if answer or time.monotonic() >= deadline:
                return answer
            time.sleep(0.01)

    def application(self, pid):
        Atspi = self.Atspi
        desktop = Atspi.get_desktop(0)
        desktop.clear_cache()
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid:
                app.set_cache_mask(Atspi.Cache.NONE)
                app.clear_cache()
                return app
        raise DesktopError(f"no application of process {pid} on the accessibility bus")

    def walk(self, node):
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child is not None:
                yield child
                yield from self.walk(child)

    def showing(self, node):
        return node.get_state_set().contains(self.Atspi.StateType.SHOWING)

    def find(self, pid, name, roles=None):
        """The showing object named NAME (with one of ROLES, if given)."""
        for node in self.walk(self.application(pid)):
            if node.get_name() == name and (roles is None or node.get_role() in roles) and self.showing(node):
                return node
        raise DesktopError(f"no object named {name!r} showing")

    def extents(self, node):
        """x, y, width, height on the screen."""
        rect = node.get_extents(self.Atspi.CoordType.SCREEN)
        return rect.x, rect.y, rect.width, rect.height

    def range_extents(self, node, start, end):
        """x, y, width, height on the screen of the text from START to END, as the program
        answers; fails if it does not answer within libatspi's time-out."""
        rect = self.Atspi.Text.get_range_extents(node, start, end, self.Atspi.CoordType.SCREEN)
        return rect.x, rect.y, rect.width, rect.height

    def boxes(self, pid):
        """The showing text boxes as a screen reader reads them: name, text, states,
        interfaces, the text of the selection, and the text as Orca takes it to speak it:
        from the start of its first run of text attributes to the end of its last."""
        Atspi = self.Atspi
        read = []
        for node in self.walk(self.application(pid)):
            if node.get_role() not in self.text_roles or not self.showing(node):
                continue
            states = node.get_state_set()
            count = node.get_character_count()
            selected = "".join(node.get_text(r.start_offset, r.end_offset)
                               for r in (node.get_selection(i) for i in range(node.get_n_selections())))
            read.append({
                "name": node.get_name(),
                "text": node.get_text(0, count),
                "states": {Atspi.StateType(s).value_nick for s in range(Atspi.StateType.LAST_DEFINED)
                           if states.contains(s)},
                "interfaces": set(node.get_interfaces()),
                "selected": selected,
                "spoken": self.spoken(node, count),
                "node": node,
            })
        return read

    def spoken(self, node, count):
        offset, first, last = 0, None, 0
        while offset < count:
            run = node.get_attribute_run(offset, False)
            if first is None:
                first = max(run.start_offset, offset)
            last = run.end_offset
            offset = max(run.end_offset, offset + 1)
        return node.get_text(first or 0, last)

    def write(self, node, text):
        """Asks box NODE over EditableText to take TEXT, whether or not it offers it."""
        from gi.repository import GLib
        try:
            return "accepted" if self.Atspi.EditableText.set_text_contents(node, text) else "refused"
        except GLib.Error as error:
            return f"failed: {error.message}"



class FakeInput:
    """Keys and mouse clicks through the X server's XTEST extension, as xdotool sends them,
    on one connection kept open: no process is started for each, so a measurement on one
    processor shares it with the X server alone. Keys are named as xdotool names them
    ("alt+l")."""

    MODIFIERS = {"alt": "Alt_L", "ctrl": "Control_L", "shift": "Shift_L", "super": "Super_L"}

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.connection = self.x11.XOpenDisplay(f":{display}".encode())
        if not self.connection:
            raise DesktopError(f"no connection to display :{display} for XTEST")

    def close(self):
        self.x11.XCloseDisplay(self.connection)

    def keycodes(self, keys):
        codes = []
        for name in keys.split("+"):
            code = self.x11.XKeysymToKeycode(self.connection,
                                             self.x11.XStringToKeysym(self.MODIFIERS.get(name, name).encode()))
            if not code:
                raise DesktopError(f"no key {name!r} on the keyboard")
            codes.append(code)
        return codes

    def send(self, keys, press=True, release=True):
        """Presses the keys in order and releases them in reverse, or does only one of the two."""
        codes = self.keycodes(keys)
        for code in codes if press else ():
            self.xtst.XTestFakeKeyEvent(self.connection, code, True, 0)
        for code in reversed(codes) if release else ():
            self.xtst.XTestFakeKeyEvent(self.connection, code, False, 0)
        self.x11.XFlush(self.connection)

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.connection, -1, x, y, 0)
        self.x11.XFlush(self.connection)

    def click(self):
        self.xtst.XTestFakeButtonEvent(self.connection, 1, True, 0)
        self.xtst.XTestFakeButtonEvent(self.connection, 1, False, 0)
        self.x11.XFlush(self.connection)
