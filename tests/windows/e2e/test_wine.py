#!/usr/bin/python3
"""The Windows build of tembrel, as its zip or its installer ships it, under Wine: unpacked
into an empty folder, or installed silently, and run in a Wine prefix made for this run
alone, so that a DLL the zip or the installer lacks is missing here too; on the end-to-end
tests' desktop, driven through the keyboard, the mouse and the window manager, and read
from outside: its X properties and screenshots (Wine offers no screen reader bus). The
places are those of tests/e2e/layout.py.

    test_wine.py [SCENARIO...]     TEMBREL_ZIP=ZIP or TEMBREL_INSTALLER=SETUP.EXE,
                                   E2E_OUT=FOLDER for screenshots and logs,
                                   TEMBREL_READ_CLIPBOARD=read_clipboard.exe
"""
import os
import pwd
import re
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "e2e"))

from desktop import Desktop, DesktopError, NoVerdict, Picture, Slicing, attempt, poll, run_tests  # noqa: E402
from layout import BOX_TOPS, BUTTONS, CLIENT_SIZE, OUTER_WIDTHS_AFTER_RUNS, ROLES, TITLE, box_rect  # noqa: E402

ZIP = os.environ.get("TEMBREL_ZIP", "")
INSTALLER = os.environ.get("TEMBREL_INSTALLER", "")
SOURCE = "the installed folder" if INSTALLER else "the unpacked zip"
OUT = os.path.abspath(os.environ.get("E2E_OUT", "e2e-wine-out"))
ICO = os.path.join(HERE, "..", "..", "..", "app", "icon", "tembrel.ico")
WINE64 = "/usr/lib/wine/wine64"
# The Vista style's default button glows: the corners of "&Run ALL 3" change by a level or
# two of a colour from one look to the next. A window that stands still changes no more.
GLOW = 2
WINESERVER = "/usr/lib/wine/wineserver"
READ_CLIPBOARD = os.environ.get("TEMBREL_READ_CLIPBOARD", "")

desktop = None
wine = {}  # the environment of every Wine process: its prefix of this run alone
executable = None
work = None
slicing = None  # slices of the program's time for its runs here, once one has been measured


def setUpModule():
    global desktop, executable, work
    package = INSTALLER or ZIP
    if not os.path.isfile(package):
        raise unittest.SkipTest(f"TEMBREL_INSTALLER={INSTALLER!r}, TEMBREL_ZIP={ZIP!r}: no such file")
    work = tempfile.TemporaryDirectory(prefix="tembrel-wine-")
    if not INSTALLER:
        executable = unpack_zip()
    desktop = Desktop(OUT, accessibility=False).__enter__()
    # Wine stays quiet but for a DLL it cannot load, and offers to install neither .NET nor
    # its HTML engine.
    wine.update(WINEPREFIX=os.path.join(work.name, "prefix"), WINEDEBUG="-all,err+module",
                WINEDLLOVERRIDES="mscoree,mshtml=")
    started = time.monotonic()
    make_wine_prefix()
    print(f"# Wine prefix made in {time.monotonic() - started:.0f} s", file=sys.stderr)
    if INSTALLER:
        executable = install()


def tearDownModule():
    if wine:
        subprocess.run([WINESERVER, "-k"], env=desktop.env(**wine), capture_output=True)
    if desktop is not None:
        desktop.close()
    if work is not None:
        work.cleanup()


def unpack_zip():
    unpacked = os.path.join(work.name, "unpacked")
    os.makedirs(unpacked)
    subprocess.run(["cmake", "-E", "tar", "xf", ZIP], cwd=unpacked, capture_output=True)
    top = os.path.basename(ZIP)[:-len(".zip")]  # the zip's one top folder: tembrel-1.0-win64
    executable = os.path.join(unpacked, top, "tembrel.exe")
    if not os.path.isfile(executable):
        raise AssertionError(f"the zip holds no {top}/tembrel.exe: {sorted(os.listdir(unpacked))}")
    return executable


def install():
    """Installs the program silently, as tests/windows/installer/test_installer.py checks;
    the program's path, as its Start-menu shortcut starts it."""
    installed = subprocess.run([WINE64, INSTALLER, "/S"], env=desktop.env(**wine), capture_output=True, text=True)
    if installed.returncode != 0:
        raise AssertionError(f"the silent install ended with status {installed.returncode}: {installed.stderr}")
    user = pwd.getpwuid(os.getuid()).pw_name
    return rf"C:\users\{user}\AppData\Local\Programs\Integer versus Variant Tembrel\tembrel.exe"


def make_wine_prefix():
    """The prefix as the Wine benchmark makes it too (wine-prefix.sh): DejaVu Sans for the
    dialog font, 96 DPI, and a server that stays up between the program's runs."""
    with open(os.path.join(OUT, "wineboot.log"), "ab") as log:
        made = subprocess.run(["bash", "-c", 'wine64=$1 wineserver=$2 disp=$3; . "$4" && make_wine_prefix', "-",
                               WINE64, WINESERVER, desktop.display, os.path.join(HERE, "wine-prefix.sh")],
                              env=desktop.env(**wine), stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    if made.returncode != 0:
        raise AssertionError(f"no fresh Wine prefix; see {OUT}/wineboot.log")


def dark_span(picture, rect):
    """How wide the dark pixels of RECT are, from the first to the last; 0 for none."""
    x, y, w, h = rect
    columns = [i for i in range(x, x + w)
               if any(0.2126 * r + 0.7152 * g + 0.0722 * b < 128 for r, g, b in picture.pixels((i, y, 1, h)))]
    return columns[-1] - columns[0] + 1 if columns else 0


class WineScenario(unittest.TestCase):
    sliced = True  # whether the scenario runs the program in slices of its time

    def setUp(self):
        name = self.id().split(".", 1)[1].replace(".", "-")
        if self.sliced:
            self.slicing()
        try:
            # The first start in a new prefix starts Wine's own services too.
            self.program = desktop.start_program([WINE64, executable], name, [f"{k}={v}" for k, v in wine.items()],
                                                 window_seconds=30)
        except DesktopError as error:
            self.fail(f"the program did not start from {SOURCE}: {error}")
        self.addCleanup(self.program.close)
        self.background = self.program.screenshot().pixel(2, 2)

    def keep(self, picture, name):
        if picture is not None:
            picture.save(os.path.join(OUT, f"{self.program.name}-{name}.png"))

    def drawn(self, picture, test, role, column):
        """Whether the box is drawn: its inside is not the dialog's background."""
        return picture.fraction_of(box_rect(test, role, column, inset=2), self.background) < 0.1

    def looks(self, picture, test, column):
        """What TEST's boxes of COLUMN show: None for a box not drawn, else the width of
        its text."""
        return tuple(dark_span(picture, box_rect(test, role, column, inset=2))
                     if self.drawn(picture, test, role, column) else None for role in ROLES)

    @staticmethod
    def shows_result(looks):
        """A time of day in Start and Stop, and ".012 seconds" in Elapsed, wider than any
        of its texts while the run goes on ("Elapsed:", "10" to "200")."""
        start, stop, elapsed = looks
        return None not in looks and start >= 30 and stop >= 30 and elapsed >= 50

    def wait_result(self, test, column, seconds):
        def shown():
            picture = self.program.screenshot()
            return picture if picture and self.shows_result(self.looks(picture, test, column)) else None
        return poll(seconds, shown)

    def slicing(self):
        """Slices of the program's time for its Variants runs on this machine, measured
        once, before the first program of the tests starts (setUp)."""
        global slicing
        if slicing is None:
            self.program = desktop.start_program([WINE64, executable], "measured-run",
                                                 [f"{k}={v}" for k, v in wine.items()], window_seconds=30)
            try:
                self.background = self.program.screenshot().pixel(2, 2)
                before = self.program.schedule()
                desktop.key("alt+v")
                shown = self.wait_result("Variants", 0, 20)
                after = self.program.schedule()
                self.assertIsNotNone(shown, "the result of a Variants run, to measure it")
                slicing = Slicing(after[0] - before[0])
                # And the time it takes to end the program at all, idle, a slice at a time.
                slicing.ending = 0
                self.program.stop()
                desktop.key("Escape")
                slicing.ending = self.time_to_the_end()
            finally:
                self.program.close()
            print(f"# a Variants run took {slicing.run * 1e3:.1f} ms of the program's time, its end "
                  f"{slicing.ending * 1e3:.1f} ms: slices of {slicing.slice * 1e3:.2f} ms", file=sys.stderr)
        return slicing

    def slice(self):
        """Runs the stopped program for a twentieth of a run and stops it again; what its
        window shows then. What the slice really was goes to self.sliced."""
        sliced = self.program.run_a_slice(self.slicing().slice)
        if sliced is not None:
            self.sliced.append(sliced)
        return self.program.screenshot()

    def time_to_the_end(self):
        """The time the stopped program, let go a slice at a time, runs before it has gone,
        in seconds of its own time. No verdict where a slice ran too long to tell, or the
        program waited for a CPU too long."""
        self.sliced = []
        deadline = time.monotonic() + 20
        while self.program.alive() and time.monotonic() < deadline:
            self.slice()
        slicing = self.slicing()
        slicing.check_kept(self.sliced)
        if self.program.alive():
            slicing.check_given(self.sliced)
            self.fail(f"the program still runs after {len(self.sliced)} slices")
        return sum(ran for ran, _ in self.sliced)

    def assertEndsAtOnce(self):
        """Ended from inside a run that was stopped in its first half, the program is gone
        within the time it takes to end at all (measured) and a quarter of a run, where one
        that let the run go on would take half a run more at least."""
        slicing = self.slicing()
        if self.into_the_run > slicing.run / 2:
            raise NoVerdict(f"the run was seen under way only {self.into_the_run * 1e3:.1f} ms into it, of "
                            f"{slicing.run * 1e3:.1f} ms")
        took = self.time_to_the_end()
        self.assertLessEqual(round(took * 1e3, 1), round((slicing.ending + slicing.run / 4) * 1e3, 1),
                             f"ms of the program's time from the ending to its end, where ending the idle program "
                             f"took {slicing.ending * 1e3:.1f} ms and a run {slicing.run * 1e3:.1f} ms")

    def end(self, ending, during_a_run=False):
        """Ends the program: "End" clicks "&End", "close" is the window manager's close,
        "destroy" another X client's destruction of the window (xdotool windowclose),
        anything else the keys named. During a run, the window manager's close is sent as
        the window manager sends it, not asked of it: it would pass it on in its own time."""
        if ending == "destroy":
            desktop.xdotool("windowclose", self.program.window)
        elif ending == "End":
            x, y, w, h = BUTTONS["End"]
            self.program.click(x + w // 2, y + h // 2)
        elif ending == "close" and during_a_run:
            self.program.delete_window()
        elif ending == "close":
            desktop.run("wmctrl", "-i", "-c", self.program.window)
        else:
            desktop.key(ending)

    def stop_inside_run(self, send, column=0):
        """Sends what SEND sends to the program while it is stopped, then runs it a slice at
        a time until a Variants run is seen under way in COLUMN: its Elapsed box shown, its
        Stop box not yet. Leaves the program stopped there, so that what is sent next can
        only reach it through the run's own pump. No verdict where the run was missed in a
        slice that ran too long, or where the program waited for a CPU too long."""
        self.sliced = []
        self.program.stop()
        send()
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            picture = self.slice()
            if picture is None:
                continue
            if self.drawn(picture, "Variants", "Stop", column):
                self.slicing().check_kept(self.sliced)
                return False
            if self.drawn(picture, "Variants", "Elapsed", column):
                self.into_the_run = sum(ran for ran, _ in self.sliced)
                return True
        self.slicing().check_given(self.sliced)
        return False

    def restart(self):
        """The program started afresh, for another attempt."""
        self.doCleanups()
        WineScenario.setUp(self)


class Layout(WineScenario):
    def test_title(self):
        self.assertEqual(self.program.title(), TITLE)

    def test_client_area_and_its_place_on_the_screen(self):
        self.assertEqual(self.program.client_geometry(), (60, 102) + CLIENT_SIZE)

    def test_icon_is_the_programs_own(self):
        # Without the zip's ICO reader, Wine gives the window an icon of its own.
        text = self.program.desktop.run("xprop", "-id", self.program.window, "-notype", "-f", "_NET_WM_ICON", "32c",
                                        "_NET_WM_ICON") or ""
        values = [int(v) for v in text.split("=", 1)[-1].replace(" ", "").split(",") if v.strip().isdigit()]
        self.assertGreater(len(values), 2, "the window has an icon")
        width, height = values[:2]
        on_white = bytearray()
        for argb in values[2:2 + width * height]:
            alpha = argb >> 24 & 255
            for channel in (argb >> 16 & 255, argb >> 8 & 255, argb & 255):
                on_white.append((channel * alpha + 255 * (255 - alpha)) // 255)
        icon = Picture(b"P6\n%d %d\n255\n" % (width, height) + bytes(on_white))
        self.keep(icon, "window-icon")
        entries = subprocess.run(["identify", "-format", "%p:%wx%h\n", ICO], capture_output=True, text=True).stdout
        matches = []
        for entry in entries.split():
            index, size = entry.split(":")
            if size != f"{width}x{height}":
                continue
            ppm = subprocess.run(["convert", f"{ICO}[{index}]", "-background", "white", "-flatten", "-depth", "8",
                                  "ppm:-"], capture_output=True).stdout
            image = Picture(ppm)
            # As ImageMagick's 5% fuzz: a colour distance of at most 5% of the largest.
            limit = (0.05 * 255) ** 2 * 3
            if all(sum((a - b) ** 2 for a, b in zip(icon.pixel(x, y), image.pixel(x, y))) <= limit
                   for y in range(height) for x in range(width)):
                matches.append(index)
        self.assertTrue(matches, f"the window's {width}x{height} icon is one of tembrel.ico's images")

    def test_buttons_drawn_where_the_layout_puts_them(self):
        # Each button is one shape on the dialog's background: its edge all round its
        # rectangle, and the background all round that. (Without the zip's windowsvista
        # style Qt draws the classic one, whose outer edge is partly the background's.)
        picture = self.program.screenshot()
        self.keep(picture, "start")
        for name, (x, y, w, h) in BUTTONS.items():
            with self.subTest(name):
                edge = [(x, y, w, 1), (x, y + h - 1, w, 1), (x, y, 1, h), (x + w - 1, y, 1, h)]
                around = [(x - 1, y - 1, w + 2, 1), (x - 1, y + h, w + 2, 1), (x - 1, y, 1, h), (x + w, y, 1, h)]
                self.assertEqual(sum(picture.fraction_of(r, self.background) for r in edge), 0, "its edge drawn")
                self.assertEqual(sum(picture.fraction_of(r, self.background) for r in around), 4,
                                 "the background round it")

    def test_no_result_boxes_before_a_run(self):
        picture = self.program.screenshot()
        self.assertEqual([self.looks(picture, test, 0) for test in BOX_TOPS], [(None, None, None)] * 3)


class RunAll(WineScenario):
    def test_enter_runs_the_three_tests(self):
        desktop.key("Return")
        # The Variants run is the last of the three: once its result shows, all are done.
        self.wait_result("Variants", 0, 20)
        picture = self.program.screenshot()
        self.keep(picture, "after-run-all")
        for test in ("Long Integer", "Short Integer", "Variants"):
            with self.subTest(test):
                looks = self.looks(picture, test, 0)
                self.assertTrue(self.shows_result(looks), f"text widths of Start, Stop, Elapsed: {looks}")


class Widening(WineScenario):
    def still(self):
        """The window once two looks at it 0.2 s apart are the same."""
        def same():
            first = self.program.screenshot()
            time.sleep(0.2)
            second = self.program.screenshot()
            if first and second and first.width == second.width:
                return second if first.differing(second, (0, 0, first.width, first.height), GLOW) == 0 else None
            return None
        return poll(5, same)

    def test_six_long_runs_widen_the_window_and_a_seventh_changes_nothing(self):
        poll(10, lambda: self.program.frame_width() is not None)  # 0 for a window without a frame
        frame = self.program.frame_width()
        self.assertIn(frame, OUTER_WIDTHS_AFTER_RUNS, "a frame width with its widths known")
        widths = []
        for run in range(6):
            desktop.key("alt+l")
            if self.wait_result("Long Integer", run, 10) is None:
                self.keep(self.program.screenshot(), f"run-{run + 1}")
                self.fail(f"run {run + 1}: its boxes show no result after 10 s; widths {widths}")
            widths.append(self.program.settled_outer_width())
        # A subtest: the seventh run is looked at all the same.
        with self.subTest("outer widths after each run", frame=frame):
            self.assertEqual(tuple(widths), OUTER_WIDTHS_AFTER_RUNS[frame])

        # The last run's repaints are over before the window is taken as it stands.
        six = self.still()
        self.assertIsNotNone(six, "the window standing still after six runs")
        # Nothing is to happen. The pointer moved onto "&Short Integer" behind it lights that
        # button up: once it shows so, the seventh Alt+L has been handled, as the window
        # system's events come in order.
        x, y, w, h = button = BUTTONS["Short Integer"]
        desktop.key("alt+l")
        desktop.xdotool("mousemove", "--window", self.program.window, str(x + w // 2), str(y + h // 2))
        lit = poll(10, lambda: (lambda shot: shot is not None and shot.differing(six, button, GLOW) > 0)(
            self.program.screenshot()))
        self.assertTrue(self.program.alive(), "the program runs")
        self.assertTrue(lit, "Short Integer lit up under the pointer after the seventh Alt+L")
        seven = self.still()
        self.keep(seven, "after-seventh-run")
        self.assertIsNotNone(seven, "the window standing still after the seventh Alt+L")
        self.assertEqual(self.program.outer_width(), widths[-1], "the outer width")
        # The result bands, with their six columns and where a seventh would go.
        changed = six.differing(seven, (90, 10, six.width - 90, 304), GLOW)
        if changed:
            self.keep(six, "before-seventh-run")
        self.assertEqual(changed, 0, "pixels of the result bands changed")


class FixedSize(WineScenario):
    """A fixed-size dialog: the window manager offers neither maximise nor resizing, and
    asked for either all the same, the client area keeps its size, as first shown and once
    six runs of Run ALL 3 have widened it."""

    def offers_neither_and_keeps(self, size):
        """What the window manager offers, and the client size and maximised state once it
        has been asked to maximise the window and to make it 300 x 200."""
        actions = self.program.property("_NET_WM_ALLOWED_ACTIONS")
        self.assertIn("_NET_WM_ACTION_CLOSE", actions)
        offered = [action for action in ("RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT")
                   if f"_NET_WM_ACTION_{action}" in actions]
        desktop.run("wmctrl", "-i", "-r", self.program.window, "-b", "add,maximized_vert,maximized_horz")
        desktop.xdotool("windowsize", self.program.window, "300", "200")
        time.sleep(1)
        maximised = "_NET_WM_STATE_MAXIMIZED" in self.program.property("_NET_WM_STATE")
        self.assertEqual((offered, self.program.client_size(), maximised), ([], size, False),
                         "actions offered, client size, maximised")

    def test_neither_maximised_nor_resized_before_and_after_six_runs(self):
        with self.subTest("as first shown"):
            self.offers_neither_and_keeps(CLIENT_SIZE)
        poll(10, lambda: self.program.frame_width() is not None)
        frame = self.program.frame_width()
        self.assertIn(frame, OUTER_WIDTHS_AFTER_RUNS, "a frame width with its widths known")
        for run in range(6):
            desktop.key("alt+r")
            if self.wait_result("Variants", run, 20) is None:
                self.keep(self.program.screenshot(), f"run-{run + 1}")
                self.fail(f"Run ALL 3, run {run + 1}: its Variants boxes show no result after 20 s")
        widened = self.program.settled_outer_width()
        self.assertEqual(widened, OUTER_WIDTHS_AFTER_RUNS[frame][-1], "the outer width after six runs")
        with self.subTest("after six runs"):
            self.offers_neither_and_keeps((widened - frame, CLIENT_SIZE[1]))
        self.keep(self.program.screenshot(), "after-maximise-request")


class NestedRun(WineScenario):
    def test_alt_v_during_a_variants_run_takes_the_next_column(self):
        attempt(self.id(), self.nested_run, self.restart)

    def nested_run(self):
        # A click on "&Variants" starts a run; Alt+V, sent while it is seen under way,
        # starts a second run inside it, in the next column, which ends first.
        x, y, w, h = BUTTONS["Variants"]
        click = lambda: self.program.click(x + w // 2, y + h // 2)  # noqa: E731
        self.assertTrue(self.stop_inside_run(click), "the click on Variants started a run seen under way")
        desktop.key("alt+v")
        ended_first = None
        deadline = time.monotonic() + 20
        while ended_first is None and time.monotonic() < deadline:
            picture = self.slice()
            if picture is not None:
                ended = tuple(c for c in (0, 1) if self.drawn(picture, "Variants", "Stop", c))
                ended_first = ended or None
        self.program.cont()
        self.wait_result("Variants", 0, 20)
        self.wait_result("Variants", 1, 10)
        picture = self.program.screenshot()
        self.keep(picture, "nested-run")
        self.slicing().check_kept(self.sliced)  # both runs may have ended in one slice
        self.assertEqual(ended_first, (1,), "the columns whose Stop box showed first")
        self.assertTrue(self.shows_result(self.looks(picture, "Variants", 0)))
        self.assertTrue(self.shows_result(self.looks(picture, "Variants", 1)))
        self.assertEqual(self.looks(picture, "Variants", 2), (None, None, None))
        self.assertEqual([self.looks(picture, test, 0) for test in ("Long Integer", "Short Integer")],
                         [(None, None, None)] * 2)


class Ending(WineScenario):
    """Esc, a click on "&End", the window manager's close and the window destroyed by
    another X client, with the program idle, or stopped inside a Variants run started by
    Alt+V."""

    def setUp(self):
        pass  # each way starts a program of its own

    def test_each_way_ends_the_program_with_status_0(self):
        for ending in ("Escape", "End", "close", "destroy"):
            for during_a_run in (False, True):
                with self.subTest(ending=ending, during_a_run=during_a_run):
                    WineScenario.setUp(self)
                    try:
                        if during_a_run:
                            attempt(self.id(), lambda: self.ends_inside_the_run(ending), self.restart)
                        else:
                            self.end(ending)
                        self.assertEqual(self.program.wait_exit(10), 0, "exit status (None: still running)")
                    finally:
                        self.doCleanups()

    def ends_inside_the_run(self, ending):
        """The program, stopped inside a Variants run seen under way, is sent the ending
        and let go a slice at a time: it is gone within SLICES_TO_THE_END slices, where a
        program that let the run go on would still run for most of it. The destruction of
        its X window the program looks for four times a second by its own clock, which
        slices cannot judge: it is let go at once, and must end all the same."""
        started = self.stop_inside_run(lambda: desktop.key("alt+v"))
        if not started:
            self.program.cont()
            self.fail("Alt+V started no run seen under way")
        self.end(ending, during_a_run=True)
        if ending == "destroy":
            self.program.cont()
        else:
            self.assertEndsAtOnce()


def read_clipboard(*options):
    """The text on the Windows clipboard, or read_clipboard's reason why there is none."""
    read = subprocess.run([WINE64, READ_CLIPBOARD, *options], env=desktop.env(**wine),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    return read.stdout.decode() if read.returncode == 0 else read.stderr.decode().strip()


def without_copy_time(text):
    """The copied results but for the line with the time they were copied."""
    return None if text is None else re.sub(r"\r\nCopied\t[^\r]*\r\n", "\r\n", text)


class CopiedResultsKept(WineScenario):
    """What Ctrl+C copied stays on the Windows clipboard after the program has ended, however
    it ends: read there by read_clipboard.exe while the program runs and once it has gone.

    Another program of the session (cmd.exe) runs throughout, as Windows keeps its desktop
    for the whole session. Without one, Wine ends its desktop process (explorer.exe) a few
    seconds after the prefix's last program, and the next one to start empties the
    clipboard, which it keeps in step with the X server's, owned by no one by then."""

    # How the program is ended once it has copied its results; "during a run" ends it from
    # inside a Variants run started by Alt+V, in the column after Run ALL 3's.
    WAYS = (
        ("Esc", "Escape", False),
        ("Alt+E", "alt+e", False),
        ("the close box", "close", False),
        ("Esc during a run", "Escape", True),
    )
    # The window's rows from the top, each with its first run; as Windows' text, every line
    # ends in CR LF.
    COPIED = re.compile(r"Program\tInteger versus Variant Tembrel [^\r]+\r\n(?:[A-Za-z][A-Za-z ]*\t[^\r]*\r\n){7}\r\n"
                        r"Test\tRun\tStart\tStop\tElapsed\tMicroseconds\tNote\r\n"
                        r"Variants\t1\t[^\t]+\t[^\t]+\t\d*\.\d+ seconds\t\d+\t\r\n"
                        r"Short Integer\t1\t[^\t]+\t[^\t]+\t\d*\.\d+ seconds\t\d+\t\r\n"
                        r"Long Integer\t1\t[^\t]+\t[^\t]+\t\d*\.\d+ seconds\t\d+\t\r\n\r\n"
                        r"Test\tRuns\tFastest us\tMedian us\tSlowest us\tMedian × Long Integer\r\n"
                        r"(?:(?:Variants|Short Integer|Long Integer)\t1\t\d+\t\d+\t\d+\t\d+\.\d\d\r\n){3}")

    @classmethod
    def setUpClass(cls):
        if not os.path.isfile(READ_CLIPBOARD):
            raise unittest.SkipTest(f"TEMBREL_READ_CLIPBOARD={READ_CLIPBOARD!r}: no such file")
        with desktop.log("session-cmd.log") as log:
            cls.session = subprocess.Popen([WINE64, "cmd"], stdin=subprocess.PIPE, stdout=log,
                                           stderr=subprocess.STDOUT, env=desktop.env(**wine))

    @classmethod
    def tearDownClass(cls):
        cls.session.stdin.close()  # cmd.exe ends at the end of its input
        try:
            cls.session.wait(10)
        except subprocess.TimeoutExpired:
            cls.session.kill()
            cls.session.wait()

    def setUp(self):
        pass  # each way starts a program of its own

    clipboard = staticmethod(read_clipboard)

    def copied_results(self):
        text = self.clipboard()
        return text if self.COPIED.fullmatch(text) else None

    def all_shown(self):
        picture = self.program.screenshot()
        return picture is not None and all(self.shows_result(self.looks(picture, test, 0)) for test in BOX_TOPS)

    def end_inside_run(self, ending):
        """Ends the program from inside a Variants run in column 1, seen under way, and lets
        it go a slice at a time: it is gone within SLICES_TO_THE_END slices."""
        started = self.stop_inside_run(lambda: desktop.key("alt+v"), column=1)
        if started:
            try:
                self.end(ending, during_a_run=True)
                self.assertEndsAtOnce()
            finally:
                self.program.cont()
        self.program.cont()
        self.assertTrue(started, "Alt+V started a run seen under way")

    def test_each_way_leaves_the_copied_results_to_paste(self):
        for what, ending, during_a_run in self.WAYS:
            with self.subTest(what):
                # Nothing of the row before: what is read later is this program's.
                self.clipboard("--empty")
                self.assertEqual(self.clipboard(), "read_clipboard: the clipboard is empty")
                WineScenario.setUp(self)
                try:
                    desktop.key("alt+r")
                    self.assertTrue(poll(20, self.all_shown), "the three runs' figures shown")
                    desktop.key("ctrl+c")
                    copied = poll(5, self.copied_results)
                    self.assertIsNotNone(copied, f"the results on the clipboard; it holds {self.clipboard()!r}")
                    # Taken once, the text stays on the clipboard, as Windows keeps what its
                    # owner has rendered. Copied anew, it is rendered only on request again:
                    # what keeps it past the end then is the program's hand-over alone.
                    self.clipboard("--empty")
                    desktop.key("ctrl+c")
                    self.assertEqual(poll(5, lambda: self.clipboard("--offered") == ""), True,
                                     f"text offered by the second copy; {self.clipboard('--offered')}")
                    if during_a_run:
                        self.end_inside_run(ending)
                    else:
                        self.end(ending)
                    self.assertEqual(self.program.wait_exit(10), 0, "exit status (None: still running)")
                    # The second copy came a moment after the first: its time of copying may differ.
                    self.assertEqual(without_copy_time(self.clipboard()), without_copy_time(copied),
                                     "on the clipboard after the end")
                finally:
                    self.doCleanups()


class RegionalFigures(WineScenario):
    """The figures keep their point under any decimal symbol of the user's, written where the
    Control Panel writes it (HKCU\\Control Panel\\International, sDecimal) in this run's
    prefix: the window's figures show the user's symbol where it marks the point plainly and
    '.' where it would not; tembrel-bench.exe beside it prints '.' whatever the symbol, as
    its manual page says."""

    # The user's decimal symbol, and the one that the window's figures show.
    SYMBOLS = (
        ("a comma", ",", ","),
        ("Arabic's", "\u066b", "\u066b"),
        ("empty", "", "."),
        ("ten characters", "XXXXXXXXXX", "."),
    )
    INTERNATIONAL = r"HKEY_CURRENT_USER\Control Panel\International"
    all_shown = CopiedResultsKept.all_shown
    clipboard = staticmethod(CopiedResultsKept.clipboard)

    def setUp(self):
        pass  # each symbol starts a program of its own

    def regedit(self, *arguments):
        done = subprocess.run([WINE64, "regedit", *arguments], env=desktop.env(**wine), capture_output=True)
        self.assertEqual(done.returncode, 0, f"regedit {arguments}: {done.stderr!r}")

    def decimal_symbol(self):
        """The user's decimal symbol, read from the prefix's registry (regedit's files are
        UTF-16 whatever the locale that Wine runs in)."""
        exported = os.path.join(work.name, "international.reg")
        self.regedit("/e", "Z:" + exported.replace("/", "\\"), self.INTERNATIONAL)
        with open(exported, encoding="utf-16") as file:
            found = re.search(r'^"sDecimal"="([^"]*)"', file.read(), re.M)
        self.assertIsNotNone(found, "the prefix's decimal symbol")
        return found.group(1)

    def set_decimal_symbol(self, symbol):
        imported = os.path.join(work.name, "decimal.reg")
        with open(imported, "w", encoding="utf-16", newline="") as file:
            file.write(f'Windows Registry Editor Version 5.00\r\n\r\n[{self.INTERNATIONAL}]\r\n"sDecimal"="{symbol}"\r\n')
        self.regedit("/s", "Z:" + imported.replace("/", "\\"))
        self.assertEqual(self.decimal_symbol(), symbol, "the decimal symbol written")

    def elapsed_figures(self):
        """The Elapsed column of the copied runs, by test; None before all three are there."""
        lines = self.clipboard().split("\r\n")
        header = next((i for i, line in enumerate(lines) if line.startswith("Test\tRun\t")), None)
        if header is None:
            return None
        column = lines[header].split("\t").index("Elapsed")
        end = next((i for i in range(header, len(lines)) if not lines[i]), len(lines))
        rows = [line.split("\t") for line in lines[header + 1:end]]
        figures = {row[0]: row[column] for row in rows}
        return figures if len(figures) == 3 else None

    def test_the_windows_figures_keep_their_point(self):
        if not os.path.isfile(READ_CLIPBOARD):
            self.skipTest(f"TEMBREL_READ_CLIPBOARD={READ_CLIPBOARD!r}: no such file")
        previous = self.decimal_symbol()
        try:
            for what, symbol, shown in self.SYMBOLS:
                with self.subTest(what):
                    self.set_decimal_symbol(symbol)
                    WineScenario.setUp(self)
                    try:
                        desktop.key("alt+r")
                        self.assertTrue(poll(20, self.all_shown), "the three runs' figures shown")
                        desktop.key("ctrl+c")
                        figures = poll(5, self.elapsed_figures)
                        self.assertIsNotNone(figures, f"the results on the clipboard: {self.clipboard()!r}")
                        for test, figure in figures.items():
                            self.assertRegex(figure, rf"^\d*{re.escape(shown)}\d{{3}} seconds$", test)
                    finally:
                        self.doCleanups()
        finally:
            self.set_decimal_symbol(previous)

    def test_tembrel_bench_prints_a_point_whatever_the_symbol(self):
        bench = executable[:-len("tembrel.exe")] + "tembrel-bench.exe"
        previous = self.decimal_symbol()
        try:
            for what, symbol, _ in self.SYMBOLS:
                with self.subTest(what):
                    self.set_decimal_symbol(symbol)
                    ran = subprocess.run([WINE64, bench, "--workload=long", "--calls=2"], env=desktop.env(**wine),
                                         stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
                    self.assertEqual((ran.returncode, ran.stderr), (0, ""), "status and standard error")
                    self.assertRegex(ran.stdout, r"^\d*\.\d{3} seconds\n\d*\.\d{3} seconds\n$")
        finally:
            self.set_decimal_symbol(previous)


class CopyWhileTheClipboardIsHeld(WineScenario):
    """Ctrl+C while another program holds the Windows clipboard open (read_clipboard.exe
    --hold, from before the key): the copy is tried again for a second, and lands once the
    other program lets go within it; held past it, the copy is reported in a message box
    titled "Copy results", and the window goes on."""

    RETRIES = 10  # toolkit/clipboardcopy.h: CopyRetries, 100 ms apart
    sliced = False

    @classmethod
    def setUpClass(cls):
        if not os.path.isfile(READ_CLIPBOARD):
            raise unittest.SkipTest(f"TEMBREL_READ_CLIPBOARD={READ_CLIPBOARD!r}: no such file")

    def setUp(self):
        read_clipboard("--empty")
        super().setUp()
        self.holder = subprocess.Popen([WINE64, READ_CLIPBOARD, "--hold"], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, env=desktop.env(**wine))
        self.addCleanup(self.let_go)
        self.assertEqual(self.holder.stdout.readline().strip(), b"held", "read_clipboard.exe --hold has the clipboard")

    def let_go(self):
        """The other program lets go of the clipboard, and says it has."""
        if self.holder.stdin.closed:
            return
        self.holder.stdin.close()
        self.assertEqual(self.holder.stdout.readline().strip(), b"released", "read_clipboard.exe --hold let go")
        self.holder.wait(30)

    def report(self):
        """The visible windows titled "Copy results"."""
        return (desktop.run("xdotool", "search", "--onlyvisible", "--name", "^Copy results$") or "").split()

    def test_let_go_within_a_second_the_copy_lands(self):
        # Alt+L comes after Ctrl+C: once its run's result shows, the copy has been tried.
        sent = time.monotonic()
        desktop.key("ctrl+c", "alt+l")
        self.assertIsNotNone(self.wait_result("Long Integer", 0, 20), "the Long Integer run's result shown")
        self.let_go()
        # The copy's tries come 100 ms apart at the soonest (Qt's timers may come 5 % early).
        let_go_after = time.monotonic() - sent
        if let_go_after >= self.RETRIES * 0.095:
            raise NoVerdict(f"the clipboard was let go {let_go_after:.2f} s after Ctrl+C: maybe after the last try")
        landed = poll(10, lambda: read_clipboard().startswith("Program\t"))
        self.assertTrue(landed, f"the results on the clipboard once let go, {let_go_after:.2f} s after Ctrl+C; it "
                                f"holds {read_clipboard()!r}")
        self.assertEqual(self.report(), [], "no report of a copy that landed")

    def test_held_past_a_second_the_copy_is_reported(self):
        desktop.key("ctrl+c")
        self.assertTrue(poll(20, self.report), "a window titled \"Copy results\"")
        self.let_go()
        self.assertFalse(read_clipboard().startswith("Program\t"), "no results on the clipboard")
        # The report is dismissed, and the window answers as before.
        desktop.key("Escape")
        self.assertTrue(poll(10, lambda: not self.report()), "the report dismissed by Esc")
        self.assertTrue(poll(10, self.program.is_active), "the window active again")
        desktop.key("Escape")
        self.assertEqual(self.program.wait_exit(10), 0, "exit status (None: still running)")


if __name__ == "__main__":
    sys.exit(run_tests(sys.argv))
