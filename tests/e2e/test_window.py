#!/usr/bin/python3
"""The real tembrel on a desktop of its own, driven through the keyboard, the mouse and
the window manager, and read as a screen reader reads it (AT-SPI) and, where a check is
about pixels, from screenshots. Each class is one scenario, one CTest test.

    test_window.py [SCENARIO...]     TEMBREL=BINARY, E2E_OUT=FOLDER for screenshots and logs

Every place is a pixel of the client area at 96 DPI. A check that rests on timing gives
no verdict where that timing did not hold (desktop.py). Exits 77 when every test it ran
was skipped, or when none failed and one gave no verdict.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from desktop import Desktop, DesktopError, NoVerdict, end_process, attempt, check_slices_given, check_slices_kept, poll, run_tests
from layout import BOX_TOPS, BUTTONS, CLIENT_SIZE, COLUMN_LEFTS, OUTER_WIDTHS_AFTER_RUNS, ROLES, TITLE, box_rect

BINARY = os.environ.get("TEMBREL", "")
OUT = os.environ.get("E2E_OUT", "e2e-out")

def sanitized(binary):
    """Whether BINARY was built with the address sanitizer, whose runtime it then loads."""
    with open(binary, "rb") as program:
        return b"libasan.so" in program.read()


def copied_blocks(text):
    """The copied results' three blocks: the program and its machine, the runs, the
    summaries; each a text of lines."""
    blocks = text.split("\n\n")
    if len(blocks) != 3:
        raise AssertionError(f"not three blocks of results: {text!r}")
    return [block if block.endswith("\n") else block + "\n" for block in blocks]


# One desktop for the scenarios that one process runs, started by the first of them.
shared_desktop = None


def tearDownModule():
    if shared_desktop is not None:
        shared_desktop.close()


class Scenario(unittest.TestCase):
    """Starts the program for each test and ends it after."""

    settings = ()
    xresources = None

    @classmethod
    def setUpClass(cls):
        global shared_desktop
        if shared_desktop is None:
            shared_desktop = Desktop(OUT).__enter__()
        cls.desktop = shared_desktop

    def setUp(self):
        name = re.sub(r"\W+", "-", self.id().split(".", 1)[1])
        try:
            self.program = self.desktop.start_program([BINARY], name, self.settings, self.xresources)
        except DesktopError as error:
            self.fail(f"the program did not start: {error}")
        self.addCleanup(self.program.close)
        self.background = self.program.screenshot().pixel(2, 2)

    def keep(self, picture, name):
        if picture is not None:
            picture.save(os.path.join(OUT, f"{self.program.name}-{name}.png"))

    def column_drawn(self, picture, column):
        """How many of COLUMN's nine boxes are drawn in PICTURE: white, with text."""
        return sum(picture.fraction_of(box_rect(test, role, column, inset=2), self.background) < 0.1
                   for test in BOX_TOPS for role in ROLES)

    def column_absent(self, picture, column):
        """How many of COLUMN's nine box rectangles are all background in PICTURE."""
        return sum(picture.fraction_of(box_rect(test, role, column), self.background) == 1
                   for test in BOX_TOPS for role in ROLES)

    def attempt(self, check):
        """CHECK, which rests on timing, tried while it gives no verdict, on a program
        started afresh for each attempt."""
        def restart():
            self.doCleanups()
            self.setUp()
        return attempt(self.id(), check, restart)

    def poll_running(self, seconds, condition, what):
        """poll(), where a deadline missed while the busy machine kept the program waiting
        for a CPU half of the time or more gives no verdict about WHAT."""
        before = self.program.schedule()
        answer = poll(seconds, condition)
        after = self.program.schedule()
        if not answer and before and after and after[1] - before[1] >= seconds / 2:
            raise NoVerdict(f"{what}: the program waited {after[1] - before[1]:.1f} s of {seconds} s for a CPU")
        return answer

    def wait_column(self, column, seconds=10):
        """The screenshot that first shows all nine boxes of COLUMN, or None."""
        def shown():
            picture = self.program.screenshot()
            return picture if picture and self.column_drawn(picture, column) == 9 else None
        return self.poll_running(seconds, shown, f"the boxes of column {column}")

    def figures(self, count):
        """Waits until COUNT Elapsed boxes show a figure; their texts by name, or None."""
        def done():
            texts = self.program.box_texts()
            return texts if sum(text.endswith(" seconds") for text in texts.values()) >= count else None
        return self.poll_running(10, done, f"{count} figures")

    def slices(self, count=600):
        """Runs the stopped program a slice at a time, as on a machine many times slower, and
        yields a screenshot each time it stands still, until its window is gone; leaves it
        running. What each slice really was, (ran, waited), goes to self.sliced."""
        self.sliced = []
        try:
            for _ in range(count):
                sliced = self.program.run_a_slice()
                if sliced is not None:
                    self.sliced.append(sliced)
                picture = self.program.screenshot() if self.program.alive() else None
                # Its window gone, or going, the screen shows what lies behind it.
                if picture is None or picture.pixel(2, 2) != self.background:
                    return
                yield picture
        finally:
            self.program.cont()

    def assertEndsInsideTheRun(self, test, send):
        """The program, stopped while SEND puts what ends it in its queue behind what starts
        a run of TEST, ends before that run's Stop box is drawn: only the run's own pump can
        have delivered the ending. Passes only where every slice kept its length, as a
        longer one could hide the Stop box drawn before the end."""
        stop = box_rect(test, "Stop", 0, inset=2)

        def check():
            self.program.stop()
            send()
            for picture in self.slices():
                if picture.fraction_of(stop, self.background) < 0.1:
                    self.keep(picture, "run-ended")
                    self.fail(f"the {test} run ended before the program did")
            if self.program.alive():
                check_slices_given(self.sliced)
            self.assertEnds(5)
            check_slices_kept(self.sliced)
        self.attempt(check)

    def assertEnds(self, seconds=5):
        status = self.program.wait_exit(seconds)
        self.assertEqual(status, 0, "the program's exit status (None: still running)")


# ---- the window as it opens

class WindowAsItOpens(Scenario):
    def test_title(self):
        self.assertEqual(self.program.title(), TITLE)

    def test_client_area(self):
        self.assertEqual(self.program.client_size(), CLIENT_SIZE)

    def test_buttons_where_the_layout_puts_them(self):
        x, y, _, _ = self.program.client_geometry()
        for name, rect in BUTTONS.items():
            with self.subTest(name):
                bx, by, w, h = self.desktop.a11y.extents(self.desktop.a11y.find(self.program.pid, name))
                self.assertEqual((bx - x, by - y, w, h), rect)

    def test_neither_maximised_nor_resized(self):
        actions = self.program.property("_NET_WM_ALLOWED_ACTIONS")
        self.assertIn("_NET_WM_ACTION_CLOSE", actions)
        for offered in ("_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"):
            self.assertNotIn(offered, actions)
        self.desktop.run("wmctrl", "-i", "-r", self.program.window, "-b", "add,maximized_vert,maximized_horz")
        self.desktop.xdotool("windowsize", self.program.window, "300", "200")
        time.sleep(0.5)
        self.assertEqual(self.program.client_size(), CLIENT_SIZE)

    def test_no_result_boxes_before_a_run(self):
        picture = self.program.screenshot()
        self.assertEqual(self.column_absent(picture, 0), 9, "box rectangles all background")
        self.assertEqual(self.program.box_texts(), {})


# ---- the result boxes over AT-SPI: named, read-only, copyable

class ResultBoxes(Scenario):
    """Two Long Integer runs, one after the other: a second Alt+L sent at once would run
    inside the first, and the first would end last."""

    def setUp(self):
        super().setUp()
        self.desktop.key("alt+l")
        self.assertIsNotNone(self.figures(1), "the first run's figure over AT-SPI")
        self.desktop.key("alt+l")
        self.texts = self.figures(2)
        self.assertIsNotNone(self.texts, "the second run's figure over AT-SPI")
        self.boxes = {box["name"]: box for box in self.program.boxes()}

    def test_each_box_named_for_its_test_run_and_role_and_read_only(self):
        self.assertEqual(sorted(self.boxes), [
            "Long Integer, run 1, Elapsed", "Long Integer, run 1, Start", "Long Integer, run 1, Stop",
            "Long Integer, run 2, Elapsed", "Long Integer, run 2, Start", "Long Integer, run 2, Stop"])
        for name, box in self.boxes.items():
            with self.subTest(name):
                self.assertLessEqual({"read-only", "focusable"}, box["states"])

    def test_each_box_where_the_layout_puts_it(self):
        x, y, _, _ = self.program.client_geometry()
        for run in (1, 2):
            for role in ROLES:
                with self.subTest(run=run, role=role):
                    bx, by, w, h = self.desktop.a11y.extents(self.boxes[f"Long Integer, run {run}, {role}"]["node"])
                    self.assertEqual((bx - x, by - y, w, h), box_rect("Long Integer", role, run - 1))

    def test_no_box_writable_over_atspi(self):
        for name, box in self.boxes.items():
            with self.subTest(name):
                self.assertNotIn("editable", box["states"])
                self.assertNotIn("EditableText", box["interfaces"])
                self.assertIn("Text", box["interfaces"])
        name = "Long Integer, run 2, Elapsed"
        answer = self.desktop.a11y.write(self.boxes[name]["node"], "HACKED")
        self.assertEqual(self.program.box_texts()[name], self.texts[name], f"after a write the call answered {answer}")

    def test_any_range_a_client_asks_for_is_answered_for_the_text(self):
        # Offsets past the text, from either end of the 32-bit range: the answer is the one
        # for the whole text, and it comes while the window still answers and ends on Esc.
        a11y = self.desktop.a11y
        box = self.boxes["Long Integer, run 2, Elapsed"]["node"]
        count = box.get_character_count()
        whole = a11y.range_extents(box, 0, count)
        left, _, width, _ = a11y.extents(box)
        self.assertTrue(whole[2] > 0 and left <= whole[0] and whole[0] + whole[2] <= left + width,
                        f"the whole text's extents {whole} inside the box's ({left}, {width})")
        for start, end in ((0, 2 ** 31 - 1), (-2 ** 31, 2 ** 31 - 1), (-5, count + 10 ** 7)):
            with self.subTest(start=start, end=end):
                self.assertEqual(a11y.range_extents(box, start, end), whole)
                self.assertEqual(box.get_text(-2 ** 31, 2 ** 31 - 1), self.texts["Long Integer, run 2, Elapsed"])
        self.desktop.key("Escape")
        self.assertEnds(5)

    def test_end_described_with_the_run_figure(self):
        figure = self.texts["Long Integer, run 2, Elapsed"]
        self.assertRegex(figure, r"^\d*\.\d{3} seconds$")
        self.assertEqual(self.desktop.a11y.find(self.program.pid, "End").get_description(),
                         f"Long Integer, run 2: {figure}")

    def test_ctrl_c_on_a_button_copies_every_result(self):
        self.desktop.key("ctrl+c")
        t = self.texts
        runs = "Test\tRun\tStart\tStop\tElapsed\tMicroseconds\n" + "".join(
            f"Long Integer\t{run}\t" + "\t".join(t[f"Long Integer, run {run}, {role}"] for role in ROLES) + "\t"
            for run in (1, 2))
        poll(3, lambda: (self.desktop.clipboard() or "").startswith("Program\t"))
        _, copied_runs, _ = copied_blocks(self.desktop.clipboard())
        self.assertEqual(re.sub(r"\t\d+\n", "\t", copied_runs), runs)

    def test_tab_into_a_box_selects_its_whole_text(self):
        self.desktop.key("Tab")
        def focused():
            return next((box for box in self.program.boxes() if "focused" in box["states"]), None)
        box = poll(3, focused)
        self.assertIsNotNone(box, "a focused box after Tab")
        self.assertNotEqual(box["text"], "")
        self.assertEqual(box["selected"], box["text"], f"the selection of {box['name']}")
        self.assertEqual(box["spoken"], box["text"], f"the text of {box['name']} as it is spoken")

    def test_typing_changes_nothing_and_ctrl_c_copies_the_text(self):
        name = "Long Integer, run 2, Elapsed"
        x, y, w, h = box_rect("Long Integer", "Elapsed", 1)
        self.program.click(x + w // 2, y + h // 2)
        self.desktop.xdotool("type", "--delay", "5", " HACKED")
        self.desktop.key("BackSpace", "ctrl+v", "ctrl+a", "ctrl+c")
        time.sleep(0.3)
        self.assertEqual(self.program.box_texts()[name], self.texts[name])
        self.assertEqual(self.desktop.clipboard(), self.texts[name])


# ---- what Orca, the screen reader, says

class Orca(Scenario):
    """Orca runs with speech off: its debug log still records every utterance ("SPEECH
    OUTPUT: '...'"). It writes that log through a buffer, complete once Orca has ended, so
    each step gives it a moment to speak rather than watching the log."""

    def setUp(self):
        if shutil.which("orca") is None:
            self.skipTest("orca is not installed")
        # One Orca a user: a second would end at once, and --replace would end the user's own.
        if subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True).returncode == 0:
            self.skipTest("another Orca runs for this user")
        super().setUp()

    def listens(self, address):
        """Orca listens to focus changes, and to windows last of all."""
        events = self.desktop.run("dbus-send", f"--bus={address}", "--print-reply", "--dest=org.a11y.atspi.Registry",
                                  "/org/a11y/atspi/registry", "org.a11y.atspi.Registry.GetRegisteredEvents")
        return events is not None and '"Window:Destroy' in events

    def test_speaks_the_figure_with_end_and_the_box_tab_enters(self):
        log = os.path.join(OUT, "orca-debug.log")
        settings = os.path.join(self.desktop.tmp.name, "orca-settings")
        os.makedirs(settings, exist_ok=True)
        address = (self.desktop.run("dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                                    "/org/a11y/bus", "org.a11y.Bus.GetAddress") or "").strip()
        orca = self.desktop.spawn(["orca", "--disable", "speech", "--user-prefs", settings, "--debug-file", log],
                                  "orca.log")
        try:
            self.assertTrue(poll(20, lambda: self.listens(address)), "Orca listening on the accessibility bus")
            time.sleep(1)  # Orca presents the window first
            self.desktop.key("alt+l")
            texts = self.figures(1)
            self.assertIsNotNone(texts, "the run's figure over AT-SPI")
            time.sleep(2)
            self.desktop.key("Tab")
            time.sleep(2)
        finally:
            end_process(orca, 10)
        with open(log, errors="replace") as file:
            heard = "|".join(re.findall(r" - SPEECH OUTPUT: '(.*)'\{", file.read())) + "|"
        with self.subTest("the run's figure with End when the run ends"):
            self.assertIn(f"End push button.|Long Integer, run 1: {texts['Long Integer, run 1, Elapsed']}.|", heard)
        with self.subTest("the box that Tab enters, and its selection, whole"):
            self.assertIn(f"Long Integer, run 1, Start read only text.|{texts['Long Integer, run 1, Start']} selected.|",
                          heard)


# ---- Enter runs all three tests; Enter again from "&End"; Esc ends

class RunAllByEnter(Scenario):
    def test_enter_runs_all_three_then_again_from_end_then_esc_ends(self):
        self.desktop.key("Return")
        picture = self.wait_column(0)
        self.keep(picture or self.program.screenshot(), "after-run-all")
        self.assertIsNotNone(picture, "the nine boxes of column 0 drawn")
        self.assertTrue(self.program.alive() and self.program.viewable(), "the window stays")
        texts = self.program.box_texts()
        for test in BOX_TOPS:
            with self.subTest(test):
                self.assertRegex(texts.get(f"{test}, run 1, Elapsed", ""), r"^\d*\.\d{3} seconds$")
        # With the focus on "&End", where every run leaves it, Enter and keypad Enter press
        # "&Run ALL 3".
        for column, key in ((1, "Return"), (2, "KP_Enter")):
            with self.subTest(key):
                self.desktop.key(key)
                self.assertIsNotNone(self.wait_column(column), f"the nine boxes of column {column} drawn")
        self.desktop.key("Escape")
        self.assertEnds(10)


# ---- Esc, Alt+E and the close box end the program at once, from any state

class Ending(Scenario):
    # What the user does first, then how they end the program. An access key clicks at
    # once, so the Esc that follows it reaches a running test; a button held down by the
    # mouse or the space bar swallows neither Esc nor Alt+E.
    WAYS = (
        ("Esc right after Alt+R", ("key", "alt+r"), "Escape"),
        ("Tab to Long Integer, Alt+L, then Esc at once", ("key", "Tab", "alt+l"), "Escape"),
        ("Esc while Long Integer is held down by the mouse",
         ("mousemove", "--window", "{win}", "48", "272", "mousedown", "1"), "Escape"),
        ("Alt+E while Long Integer is held down by the mouse",
         ("mousemove", "--window", "{win}", "48", "272", "mousedown", "1"), "alt+e"),
        ("the close box while Long Integer is held down by the mouse",
         ("mousemove", "--window", "{win}", "48", "272", "mousedown", "1"), "close"),
        ("Esc while Run ALL 3 is held down by the space bar", ("keydown", "space"), "Escape"),
        ("the window manager's close, by the window's title", (), "close by title"),
        ("the window destroyed by another client", (), "destroy"),
        ("the window destroyed by another client during a Variants run", ("key", "alt+v"), "destroy"),
    )

    def setUp(self):
        pass  # each way starts a program of its own

    def test_each_way_ends_the_program_with_status_0(self):
        for what, first, ending in self.WAYS:
            with self.subTest(what):
                Scenario.setUp(self)
                try:
                    if first:
                        self.desktop.xdotool(*(a.format(win=self.program.window) for a in first))
                    if ending == "close":
                        self.desktop.run("wmctrl", "-i", "-c", self.program.window)
                    elif ending == "close by title":
                        self.desktop.run("wmctrl", "-c", TITLE)
                    elif ending == "destroy":
                        self.desktop.xdotool("windowclose", self.program.window)
                    else:
                        self.desktop.key(ending)
                    self.assertEnds(5)
                finally:
                    self.desktop.run("xdotool", "mouseup", "1", "keyup", "space")
                    self.doCleanups()


class CopiedResults(Scenario):
    """Run ALL 3, then the results copied by Ctrl+C and by the window's context menu: the
    program and its machine, each run with its microseconds, each test's summary."""

    def setUp(self):
        super().setUp()
        self.desktop.key("alt+r")
        self.texts = self.figures(3)
        self.assertIsNotNone(self.texts, "the three runs' figures over AT-SPI")

    def copied(self, *keys):
        self.desktop.key(*keys)
        self.assertTrue(poll(3, lambda: (self.desktop.clipboard() or "").startswith("Program\t")), "copied results")
        return copied_blocks(self.desktop.clipboard())

    def test_ctrl_c_copies_the_runs_with_their_microseconds_and_each_tests_summary(self):
        header, runs, summaries = self.copied("ctrl+c")
        self.assertRegex(header, r"^Program\tInteger versus Variant Tembrel \d+\.\d+\nProcessor\t.+\nCores\t\d+\n"
                                 r"System\t.+\nCompiler\t.+\nQt\t6\.\d+\.\d+\nCopied\t.+\n$")
        lines = runs.splitlines()
        self.assertEqual(lines[0], "Test\tRun\tStart\tStop\tElapsed\tMicroseconds")
        medians = {}
        for line, test in zip(lines[1:], ("Variants", "Short Integer", "Long Integer"), strict=True):
            with self.subTest(test):
                name, run, start, stop, elapsed, microseconds = line.split("\t")
                self.assertEqual((name, run), (test, "1"))
                self.assertEqual([start, stop, elapsed], [self.texts[f"{test}, run 1, {role}"] for role in ROLES])
                # The box's figure counts whole milliseconds at both ends of the same interval.
                figure = float(elapsed.split()[0])
                self.assertLess(abs(int(microseconds) - figure * 1e6), 1000, f"{microseconds} µs against {elapsed}")
                medians[test] = int(microseconds)
        rows = summaries.splitlines()
        self.assertEqual(rows[0], "Test\tRuns\tFastest µs\tMedian µs\tSlowest µs\tMedian × Long Integer")
        for row, test in zip(rows[1:4], ("Variants", "Short Integer", "Long Integer"), strict=True):
            with self.subTest(f"summary of {test}"):
                us = medians[test]
                self.assertEqual(row, f"{test}\t1\t{us}\t{us}\t{us}\t{us / medians['Long Integer']:.2f}")
        self.assertEqual(rows[4:], [], "no warning: one run a test cannot spread")

    def test_the_context_menu_copies_the_same(self):
        by_keys = self.copied("ctrl+c")
        for opening in ("Menu", "shift+F10"):
            with self.subTest(opening):
                self.desktop.run("xclip", "-selection", "clipboard", "/dev/null")
                self.desktop.key(opening)
                self.assertIsNotNone(poll(3, self.menu_shown), "the context menu shown")
                by_menu = self.copied("c")  # the menu's access key for "Copy results"
                self.assertEqual(by_menu[1:], by_keys[1:])

    def menu_shown(self):
        """The program's popup menu, a window of its own beside the main one."""
        found = (self.desktop.run("xdotool", "search", "--onlyvisible", "--pid", str(self.program.pid)) or "").split()
        return [window for window in found if window != self.program.window]


class CopiedResultsKept(Scenario):
    """What Ctrl+C copied is handed to the desktop's clipboard manager, however the program
    ends, and can still be pasted after it has gone."""

    # How the program is ended once it has copied its results; Alt+L then Esc at once ends
    # it from inside the Long Integer run.
    WAYS = (
        ("Esc", ("Escape",)),
        ("Alt+E", ("alt+e",)),
        ("the close box", "close"),
        ("Esc during a run", ("alt+l", "Escape")),
    )

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        here = os.path.dirname(os.path.abspath(__file__))
        cls.manager = cls.desktop.spawn(["/usr/bin/python3", "-u", os.path.join(here, "clipboard_manager.py")],
                                        "clipboard-manager.log")
        log = os.path.join(OUT, "clipboard-manager.log")
        if not poll(10, lambda: "ready" in open(log).read()):
            raise DesktopError(f"the clipboard manager never became ready, see {log}")

    def setUp(self):
        pass  # each way starts a program of its own

    def test_each_way_leaves_the_copied_results_to_paste(self):
        for what, ending in self.WAYS:
            with self.subTest(what):
                Scenario.setUp(self)
                try:
                    self.desktop.key("alt+r")
                    self.assertIsNotNone(self.figures(3), "the three runs' figures over AT-SPI")
                    self.desktop.key("ctrl+c")
                    copied = self.desktop.clipboard()
                    self.assertEqual(len(copied_blocks(copied or "")[1].splitlines()), 4, "the header and three runs")
                    if ending == "close":
                        self.desktop.run("wmctrl", "-i", "-c", self.program.window)
                    else:
                        self.desktop.key(*ending)
                    self.assertEnds(5)
                    self.assertEqual(self.desktop.clipboard(), copied, "pasted after the end")
                finally:
                    self.doCleanups()


class EscapeDuringARun(Scenario):
    def test_esc_in_the_middle_of_a_variants_run(self):
        # The program is stopped while the click and the Escape are sent, so both wait in
        # its queue: the click starts the run as the button is released, and only the
        # run's own pump can deliver the Escape.
        x, y, w, h = BUTTONS["Variants"]
        self.assertEndsInsideTheRun("Variants", lambda: self.desktop.xdotool(
            "mousemove", "--window", self.program.window, str(x + w // 2), str(y + h // 2), "click", "1",
            "key", "Escape"))

    def test_esc_while_run_all_runs(self):
        # Enter clicks "&Run ALL 3" at once; only the Long Integer run's pump can deliver
        # the Escape.
        self.assertEndsInsideTheRun("Long Integer", lambda: self.desktop.key("Return", "Escape"))


# ---- a run slow enough to watch shows its progress as it goes

class Progress(Scenario):
    def test_a_slow_run_shows_its_progress_in_its_elapsed_box(self):
        self.attempt(self.watch_a_slow_variants_run)

    def watch_a_slow_variants_run(self):
        # Each time the program stands still, the Variants run's Elapsed box is looked at.
        # Its progress must show there before the run's figure does. Too few looks tell
        # nothing where a slice ran so long that they missed it.
        elapsed = box_rect("Variants", "Elapsed", 0)
        stop = box_rect("Variants", "Stop", 0, inset=2)
        looks = []
        finished = False
        self.program.stop()
        self.desktop.key("alt+v")
        for picture in self.slices():
            looks.append(hash(tuple(picture.pixels(elapsed))))
            # The Stop box is drawn once the workload is over.
            if picture.fraction_of(stop, self.background) < 0.1:
                finished = True
                break
        if not finished:
            check_slices_given(self.sliced)
        self.assertTrue(finished, f"the run ended within {len(looks)} looks")
        # Hidden, "Elapsed:", then progress, before the figure.
        before = set(looks[:-1]) - {looks[-1]}
        if len(before) < 4:
            check_slices_kept(self.sliced)
        self.assertGreaterEqual(len(before), 4, f"ways the Elapsed box looked before the figure, in {len(looks)} looks")


# ---- six runs of every test widen the window; a seventh does nothing

class Widening(Scenario):
    def test_six_runs_widen_the_window_and_a_seventh_changes_nothing(self):
        poll(10, lambda: self.program.frame_width() is not None)  # 0 for a window without a frame
        frame = self.program.frame_width()
        self.assertIn(frame, OUTER_WIDTHS_AFTER_RUNS, "a frame width with its widths known")
        widths = []
        for run in range(6):
            self.desktop.key("alt+r")
            picture = self.wait_column(run)
            if picture is None:
                self.keep(self.program.screenshot(), f"run-{run + 1}")
                self.fail(f"run {run + 1}: the nine boxes of column {run} not drawn after 10 s; widths {widths}")
            widths.append(self.program.settled_outer_width())
        # A subtest: the seventh run is looked at all the same.
        with self.subTest("outer widths after each run", frame=frame):
            self.assertEqual(tuple(widths), OUTER_WIDTHS_AFTER_RUNS[frame])

        six = self.program.screenshot()
        before = self.program.schedule()
        self.desktop.key("alt+r")
        # Nothing is to happen; watch for a while that nothing does, a while in which the
        # program could have done it.
        for _ in range(15):
            time.sleep(0.1)
            self.assertTrue(self.program.alive(), "the program runs")
            self.assertEqual(self.program.outer_width(), widths[-1])
        seven = self.program.screenshot()
        after = self.program.schedule()
        if before and after and after[1] - before[1] >= 0.75:
            raise NoVerdict(f"the program waited {after[1] - before[1]:.1f} s of the 1.5 s watch for a CPU")
        self.keep(seven, "after-seventh-run")
        width, _ = self.program.client_size()
        # The bands with their six columns, and where a seventh would go.
        self.assertEqual(six.differing(seven, (90, 10, width - 90, 304)), 0, "pixels of the result bands changed")
        if COLUMN_LEFTS[5] + 104 + 87 <= width:
            self.assertEqual(sum(seven.fraction_of((COLUMN_LEFTS[5] + 104, top, 87, 19), self.background) == 1
                                 for tops in BOX_TOPS.values() for top in tops), 9, "box rectangles of a seventh column all background")


class WideningUndecorated(Widening):
    """The same, in a window with no frame at all."""

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop(os.path.join(OUT, "undecorated"), accessibility=False, decorated=False).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()


# ---- every figure shows whole in its box, in each locale and at twice the pixels

class WholeFigures(Scenario):
    """Run ALL 3 with the program stopped for 1.3 s in the middle, so that a figure of a
    second or more comes out, as it does on a slow machine."""

    # The program runs this long into Run ALL 3, about 35 ms of its time, before it is
    # stopped; the stop may come this much later, or the program wait this long for a CPU
    # meanwhile, before the stop may have missed the runs.
    INTO_THE_RUN = 0.03
    LATE = 0.003
    WAITED = 0.015

    def long_figure(self):
        """The column and the test that got a figure of over a second, or None; no verdict
        where every try missed the runs, stopping the program too late or after it had
        waited for a CPU."""
        missed = []
        for column in range(3):
            self.program.stop()
            self.desktop.key("alt+r")
            before = self.program.schedule()
            started = time.monotonic()
            self.program.cont()
            time.sleep(self.INTO_THE_RUN)
            self.program.stop()
            late = time.monotonic() - started - self.INTO_THE_RUN
            self.program.stand_still()
            after = self.program.schedule()
            time.sleep(1.3)
            self.program.cont()
            waited = after[1] - before[1] if before and after else 0
            texts = self.figures(3 * (column + 1))
            if texts is None:
                return None
            for test in BOX_TOPS:
                if re.fullmatch(r"\d+\D\d{3} seconds", texts.get(f"{test}, run {column + 1}, Elapsed", "")):
                    return column, test
            if late > self.LATE or waited > self.WAITED:
                missed.append(f"stopped {late * 1e3:.1f} ms late, the program waited {waited * 1e3:.1f} ms for a CPU")
        if len(missed) == 3:
            raise NoVerdict("no try stopped the program in time: " + "; ".join(missed))
        return None

    def moved_pixels(self, column, test, role):
        """Pixels of the box that differ between its cursor at the start and at the end of
        its text: 0 where the text shows whole; a scrolled text moves them all."""
        s = self.program.scale
        x, y, w, h = (v * s for v in box_rect(test, role, column))
        self.program.click(x + w // 2, y + h // 2)
        self.desktop.key("Home")
        time.sleep(0.1)
        home = self.program.screenshot()
        self.desktop.key("End")
        time.sleep(0.1)
        end = self.program.screenshot()
        moved = home.differing(end, (x, y, w, h))
        if moved:
            self.keep(end, f"cut-{role}")
        return moved

    def test_times_of_day_and_a_long_figure_show_whole(self):
        found = self.attempt(self.long_figure)
        self.assertIsNotNone(found, f"a figure of a second or more in three tries: {self.program.box_texts()}")
        column, test = found
        texts = self.program.box_texts()
        for role in ROLES:
            with self.subTest(role, text=texts.get(f"{test}, run {column + 1}, {role}")):
                self.assertEqual(self.moved_pixels(column, test, role), 0)


class WholeFiguresInC(WholeFigures):
    settings = ("LANG=C",)


class WholeFiguresInUSEnglish(WholeFigures):
    """AM and PM."""
    settings = ("LANG=en_US.UTF-8",)


class WholeFiguresInGerman(WholeFigures):
    """A decimal comma."""
    settings = ("LANG=de_DE.UTF-8",)


class WholeFiguresInFrench(WholeFigures):
    settings = ("LANG=fr_FR.UTF-8",)


class WholeFiguresInJapanese(WholeFigures):
    settings = ("LANG=ja_JP.UTF-8",)


class WholeFiguresInEgyptianArabic(WholeFigures):
    """Right to left."""
    settings = ("LANG=ar_EG.UTF-8",)


class WholeFiguresAt192Dpi(WholeFigures):
    xresources = "Xft.dpi: 192"


class WholeFiguresScaledBy2(WholeFigures):
    settings = ("QT_SCALE_FACTOR=2",)


del WholeFigures  # each locale and scale runs it, not the base


# ---- a start-up failure

class StartUpFailure(Scenario):
    """The program that cannot build its window names the real cause on standard error and
    in a message box titled as the window, and ends with status 1 once the box is
    dismissed. Each row starts the program afresh. The box's text is read over AT-SPI,
    which needs no font; at the limit of open files the program has no connection to the
    accessibility bus either, and the box is seen by its title alone."""

    EMPTY_FONTS = '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n</fontconfig>\n'

    # name, settings ({fonts}: a font configuration that lists no fonts), the open files
    # allowed (None: as many as the desktop allows), how the box is dismissed, the cause
    ROWS = (
        ("no usable font", ("FONTCONFIG_FILE={fonts}",), None, "Return",
         "no usable font: the system's font configuration offers none"),
        ("resolution too low", ("QT_FONT_DPI=24",), None, "close",
         "the window's texts do not fit its controls at this screen resolution"),
        ("open-file limit", (), 8, "Return",
         "the fonts cannot be read: the program is at its limit of 8 open files (ulimit -n)"),
    )

    def setUp(self):
        """Each row starts the program itself."""
        folder = tempfile.TemporaryDirectory(prefix="tembrel-fonts-")
        self.addCleanup(folder.cleanup)
        self.fonts = os.path.join(folder.name, "fonts.conf")
        with open(self.fonts, "w") as out:
            out.write(self.EMPTY_FONTS)

    def alert(self, pid):
        """(its name, the texts of its labels) of the alert the program shows, over AT-SPI,
        or None."""
        Role = self.desktop.a11y.Atspi.Role
        try:
            application = self.desktop.a11y.application(pid)
        except DesktopError:
            return None
        for node in (application.get_child_at_index(i) for i in range(application.get_child_count())):
            if node is not None and node.get_role() == Role.ALERT:
                return node.get_name(), [n.get_name() for n in self.desktop.a11y.walk(node) if n.get_role() == Role.LABEL]
        return None

    def log_of(self, program_name):
        return os.path.join(OUT, f"tembrel-{program_name}.log")

    def failure_lines(self, program):
        with open(self.log_of(program.name), errors="replace") as log:
            return [line for line in log.read().splitlines() if line.startswith("tembrel:")]

    def test_cause_on_stderr_and_in_a_message_box(self):
        for name, settings, open_files, dismissal, cause in self.ROWS:
            with self.subTest(name):
                command = [BINARY]
                if open_files is not None:
                    if sanitized(BINARY):
                        self.skipTest("the sanitizers' runtime opens files of its own (a pipe for "
                                      "each check of memory), so at the limit it fails before the program can")
                    command = ["sh", "-c", f'ulimit -n {open_files} && exec "$0"', BINARY]
                program_name = re.sub(r"\W+", "-", f"{self.id()}-{name}")
                if os.path.exists(self.log_of(program_name)):
                    os.remove(self.log_of(program_name))  # an earlier run's, which the program's own extends
                program = self.desktop.start_program(
                    command, program_name, [setting.format(fonts=self.fonts) for setting in settings],
                    main_window=False)
                self.addCleanup(program.close)
                program.window = poll(10, program.find_window)
                self.assertNotIn(program.window, (None, "gone"), f"a window; exit status {program.wait_exit(0)}")
                if open_files is not None and not self.failure_lines(program):
                    self.skipTest(f"no verdict: the program read its fonts with {open_files} files open")
                self.assertEqual(program.title(), TITLE, "the box's title as the window manager has it")
                if open_files is None:
                    self.assertEqual(poll(10, lambda: self.alert(program.pid)), (TITLE, [cause]), "over AT-SPI")
                self.assertIsNone(program.wait_exit(0), "the program's exit status while the box shows")
                if dismissal == "close":
                    self.desktop.run("wmctrl", "-i", "-c", program.window, check=True)
                else:
                    self.assertTrue(poll(5, program.is_active), "the box became active")
                    self.desktop.key(dismissal)
                self.assertEqual(program.wait_exit(5), 1, "the exit status once the box is dismissed")
                self.assertEqual(self.failure_lines(program), [f"tembrel: {cause}"])


# ---- no display

class NoDisplay(unittest.TestCase):
    """With no display at all: the program's own arguments answered, any other refused in
    one line before Qt could take it as its own, and without arguments one line that says
    where the window opens and what runs the workloads without one."""
    # arguments, exit status, standard output, standard error (whole texts, as patterns)
    CASES = [
        ([], 1, "", r"tembrel: no display to open the window on \(DISPLAY is not set\): start it from a graphical "
                    r"session, or run tembrel-bench for the workloads without a window\n"),
        (["--version"], 0, r"tembrel \d+\.\d+(\.\d+)*\n", ""),
        (["--help"], 0, r"usage: tembrel\n(.*\n)*.*tembrel-bench runs the same workloads\n(.*\n)*"
                        r"   or: tembrel --help \| --version\n", ""),
        (["--version", "--help"], 0, r"tembrel \d+\.\d+(\.\d+)*\n", ""),
        (["--bogus"], 2, "", r"tembrel: error: unrecognized argument: --bogus \(it takes --help or --version only\)\n"),
        (["--help", "extra"], 2, "", r"tembrel: error: unrecognized argument: extra \(it takes --help or --version only\)\n"),
        # Qt's own options: on its offscreen platform the window would open and stay.
        (["-platform", "offscreen"], 2, "",
         r"tembrel: error: unrecognized argument: -platform \(it takes --help or --version only\)\n"),
        (["-style=fusion"], 2, "",
         r"tembrel: error: unrecognized argument: -style=fusion \(it takes --help or --version only\)\n"),
    ]

    def test_arguments_and_no_display(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        for arguments, status, stdout, stderr in self.CASES:
            with self.subTest(arguments=arguments):
                done = subprocess.run([BINARY, *arguments], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                                      timeout=20)
                self.assertEqual(done.returncode, status)
                self.assertRegex(done.stdout.decode(errors="replace"), f"^{stdout}\\Z")
                self.assertRegex(done.stderr.decode(errors="replace"), f"^{stderr}\\Z")


if __name__ == "__main__":
    sys.exit(run_tests(sys.argv))
