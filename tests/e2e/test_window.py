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
from html.parser import HTMLParser

from desktop import (Desktop, DesktopError, NoVerdict, WhatItDid, attempt, combined, end_process, faster_clock, poll,
                     run_tests, sanitized)
from layout import BOX_TOPS, BUTTONS, CLIENT_SIZE, OUTER_WIDTHS_AFTER_RUNS, ROLES, TITLE, box_rect

BINARY = os.environ.get("TEMBREL", "")
OUT = os.environ.get("E2E_OUT", "e2e-out")

def copied_blocks(text):
    """The copied results' three blocks: the program and its machine, the runs, the
    summaries; each a text of lines."""
    blocks = text.split("\n\n")
    if len(blocks) != 3:
        raise AssertionError(f"not three blocks of results: {text!r}")
    return [block if block.endswith("\n") else block + "\n" for block in blocks]


def html_rows(html):
    """The rows of an HTML table, each a list of its cells' texts."""
    class Table(HTMLParser):
        def __init__(self):
            super().__init__()
            self.rows, self.cell = [], None

        def handle_starttag(self, tag, attributes):
            if tag == "tr":
                self.rows.append([])
            elif tag == "td":
                self.cell = ""

        def handle_endtag(self, tag):
            if tag == "td":
                self.rows[-1].append(self.cell)
                self.cell = None

        def handle_data(self, data):
            if self.cell is not None:
                self.cell += data

    table = Table()
    table.feed(html)
    table.close()
    return table.rows


def in_short(did):
    """Lines of what the program did, in short: how many of each kind, and the last text."""
    kinds = {}
    for line in did:
        kinds[line.split(" ", 1)[0]] = kinds.get(line.split(" ", 1)[0], 0) + 1
    texts = [line for line in did if line.startswith("text ")]
    return ", ".join(f"{kind} x{count}" for kind, count in kinds.items()) + (f"; last {texts[-1]!r}" if texts else "")


def after_the_ending(did, begun):
    """What the program did, as its log DID tells it, after an event that ends it reached
    it, with the run under way from line BEGUN on: the lines but those of the ending itself.
    A window destroyed from outside reaches the program as no event of the toolkit's: the
    log must end inside a pass of the pump then, and the lines after it are none. No
    verdict where the ending came only after the run had finished: where a window manager
    passes a close on in its own time."""
    ended = next((i for i, line in enumerate(did) if line.startswith("ending ")), None)
    if ended is None:
        if did[-1:] != ["pump"]:
            raise AssertionError(f"no ending reached the program, nor did it end inside a pass of the pump: "
                                 f"{in_short(did[begun:])}")
        ended = len(did) - 1
    if any(", Stop" in line for line in did[begun:ended]):
        raise NoVerdict(f"the ending came after the run had finished: {in_short(did[begun:ended + 1])}")
    return [line for line in did[ended + 1:] if not line.startswith("ending ")]


# One desktop for the scenarios that one process runs, started by the first of them.
shared_desktop = None


def tearDownModule():
    if shared_desktop is not None:
        shared_desktop.close()


class Scenario(unittest.TestCase):
    """Starts the program for each test and ends it after: with its clocks made faster
    where FASTER_CLOCK is set, with what it did logged (self.did) where LOGGED is."""

    settings = ()
    xresources = None
    faster = False
    logged = False
    stop_at = None

    @classmethod
    def setUpClass(cls):
        global shared_desktop
        if shared_desktop is None:
            shared_desktop = Desktop(OUT).__enter__()
        cls.desktop = shared_desktop

    def setUp(self):
        name = re.sub(r"\W+", "-", self.id().split(".", 1)[1])
        try:
            preloads = []
            if self.faster:
                preloads.append(faster_clock())
            if self.logged:
                self.did = WhatItDid(os.path.join(OUT, f"{name}-what-it-did.log"))
                preloads.append(self.did.settings(self.stop_at))
            settings = [*self.settings, *(f"{k}={v}" for k, v in combined(BINARY, *preloads).items())]
            self.program = self.desktop.start_program([BINARY], name, settings, self.xresources)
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
        # -1 for the end of the text, as clients ask for all of it.
        self.assertEqual(box.get_text(0, -1), self.texts["Long Integer, run 2, Elapsed"], "GetText(0, -1)")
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
        runs = "Test\tRun\tStart\tStop\tElapsed\tMicroseconds\tNote\n" + "".join(
            f"Long Integer\t{run}\t" + "\t".join(t[f"Long Integer, run {run}, {role}"] for role in ROLES) + "\t"
            for run in (1, 2))
        poll(10, lambda: (self.desktop.clipboard() or "").startswith("Program\t"))
        _, copied_runs, _ = copied_blocks(self.desktop.clipboard())
        self.assertEqual(re.sub(r"\t\d+\t\n", "\t", copied_runs), runs, "one run after the other: neither interrupted")

    def test_tab_into_a_box_selects_its_whole_text(self):
        self.desktop.key("Tab")
        def focused():
            return next((box for box in self.program.boxes() if "focused" in box["states"]), None)
        box = poll(10, focused)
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
        # The copy comes after every key typed: once it is there, they have all been handled.
        self.assertEqual(poll(10, lambda: self.desktop.clipboard() == self.texts[name]) and self.desktop.clipboard(),
                         self.texts[name], "the box's text copied")
        self.assertEqual(self.program.box_texts()[name], self.texts[name])


# ---- what Orca, the screen reader, says

class Orca(Scenario):
    """Orca runs with speech off: its debug log still records every utterance ("SPEECH
    OUTPUT: '...'"). It writes that log through a buffer, complete once Orca has ended, so
    each step waits until the desktop has done what it was given to do (Desktop.settle)
    rather than watching the log."""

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
            self.assertTrue(self.desktop.settle(60), "Orca done presenting the window")
            self.desktop.key("alt+l")
            texts = self.figures(1)
            self.assertIsNotNone(texts, "the run's figure over AT-SPI")
            self.assertTrue(self.desktop.settle(60), "Orca done with the run's end")
            self.desktop.key("Tab")
            self.assertTrue(self.desktop.settle(60), "Orca done with the box Tab entered")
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
        self.assertTrue(poll(10, lambda: (self.desktop.clipboard() or "").startswith("Program\t")), "copied results")
        return copied_blocks(self.desktop.clipboard())

    def test_ctrl_c_copies_the_runs_with_their_microseconds_and_each_tests_summary(self):
        header, runs, summaries = self.copied("ctrl+c")
        self.assertRegex(header, r"^Program\tInteger versus Variant Tembrel \d+\.\d+\nProcessor\t.+\n"
                                 r"Logical processors\t\d+\nProcessors this program may use\t\d+\n"
                                 r"(Frequency governor\t.+\n)?System\t.+\nCompiler\t.+\nToolkit\tQt 6\.\d+\.\d+\nCopied\t\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d\n$")
        lines = runs.splitlines()
        self.assertEqual(lines[0], "Test\tRun\tStart\tStop\tElapsed\tMicroseconds\tNote")
        medians = {}
        for line, test in zip(lines[1:], ("Variants", "Short Integer", "Long Integer"), strict=True):
            with self.subTest(test):
                name, run, start, stop, elapsed, microseconds, note = line.split("\t")
                self.assertEqual((name, run, note), (test, "1", ""))
                self.assertEqual([start, stop, elapsed], [self.texts[f"{test}, run 1, {role}"] for role in ROLES])
                # The box's figure counts whole milliseconds at both ends of the same interval.
                figure = float(elapsed.split()[0])
                self.assertLess(abs(int(microseconds) - figure * 1e6), 1000, f"{microseconds} µs against {elapsed}")
                medians[test] = int(microseconds)
        rows = summaries.splitlines()
        self.assertEqual(rows[0], "Test\tRuns\tFastest us\tMedian us\tSlowest us\tMedian × Long Integer")
        for row, test in zip(rows[1:4], ("Variants", "Short Integer", "Long Integer"), strict=True):
            with self.subTest(f"summary of {test}"):
                us = medians[test]
                self.assertEqual(row, f"{test}\t1\t{us}\t{us}\t{us}\t{us / medians['Long Integer']:.2f}")
        self.assertEqual(rows[4:], [], "no warning: one run a test cannot spread")

    def test_the_same_rows_are_offered_as_an_html_table(self):
        self.copied("ctrl+c")
        text = self.desktop.clipboard()
        offered = self.desktop.run("xclip", "-o", "-selection", "clipboard", "-t", "TARGETS", timeout=5)
        self.assertIn("text/html", (offered or "").split(), "the targets the program offers")
        html = self.desktop.run("xclip", "-o", "-selection", "clipboard", "-t", "text/html", timeout=5)
        self.assertIsNotNone(html, "the clipboard's text/html")
        self.assertEqual(html_rows(html), [line.split("\t") if line else [] for line in text.splitlines()])

    def test_the_context_menu_copies_the_same(self):
        by_keys = self.copied("ctrl+c")
        for opening in ("Menu", "shift+F10"):
            with self.subTest(opening):
                self.desktop.run("xclip", "-selection", "clipboard", "/dev/null")
                self.desktop.key(opening)
                self.assertIsNotNone(poll(10, self.menu_shown), "the context menu shown")
                by_menu = self.copied("c")  # the menu's access key for "Copy results"
                self.assertEqual(by_menu[1:], by_keys[1:])

    def menu_shown(self):
        """The program's popup menu, a window of its own beside the main one."""
        found = (self.desktop.run("xdotool", "search", "--onlyvisible", "--pid", str(self.program.pid)) or "").split()
        return [window for window in found if window != self.program.window]


class WithAClipboardManager(Scenario):
    """The desktop's clipboard manager, started once for the scenario (with MANAGER_OPTIONS),
    and the ways to end the program once it has copied its results; Alt+L then Esc at once
    ends it from inside the Long Integer run."""

    manager_options = ()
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
        cls.manager_log = os.path.join(OUT, "clipboard-manager.log")
        cls.manager = cls.desktop.spawn(["/usr/bin/python3", "-u", os.path.join(here, "clipboard_manager.py"),
                                         *cls.manager_options], os.path.basename(cls.manager_log))
        if not poll(10, lambda: "ready" in open(cls.manager_log).read()):
            raise DesktopError(f"the clipboard manager never became ready, see {cls.manager_log}")

    def setUp(self):
        pass  # each way starts a program of its own

    def end(self, ending):
        if ending == "close":
            self.desktop.run("wmctrl", "-i", "-c", self.program.window)
        else:
            self.desktop.key(*ending)


class CopiedResultsKept(WithAClipboardManager):
    """What Ctrl+C copied is handed to the desktop's clipboard manager, however the program
    ends, and can still be pasted after it has gone."""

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
                    self.end(ending)
                    self.assertEnds(5)
                    self.assertEqual(self.desktop.clipboard(), copied, "pasted after the end")
                finally:
                    self.doCleanups()


def run_spans(did):
    """Each run's span in the log DID of what the program did, by its name ("Variants, run
    1"): the line where it began (its Start box written or shown) and the line where its
    Stop box was written, None while it is under way."""
    spans = {}
    for number, line in enumerate(did):
        began = re.match(r"(?:text|show) (.+, run \d), Start(?:\t|$)", line)
        if began and began[1] not in spans:
            spans[began[1]] = [number, None]
        ended = re.match(r"text (.+, run \d), Stop\t", line)
        if ended and ended[1] in spans and spans[ended[1]][1] is None:
            spans[ended[1]][1] = number
    return spans


def begun_inside(spans, run):
    """The runs that began while RUN was under way, as SPANS (run_spans) have them."""
    begun, ended = spans[run]
    return {other for other, (other_begun, _) in spans.items()
            if begun < other_begun and (ended is None or other_begun < ended)}


def copied_rows(block):
    """The copied runs' block as {run name: {field: text}}, in its order, after checking its
    header line."""
    lines = block.splitlines()
    if lines[:1] != ["Test\tRun\tStart\tStop\tElapsed\tMicroseconds\tNote"]:
        raise AssertionError(f"the runs' header: {lines[:1]}")
    rows = {}
    for line in lines[1:]:
        test, run, start, stop, elapsed, microseconds, note = line.split("\t")
        rows[f"{test}, run {run}"] = {"Start": start, "Stop": stop, "Elapsed": elapsed,
                                      "Microseconds": microseconds, "Note": note}
    return rows


def summary_of(rows, interrupted):
    """The summary's lines that the finished runs ROWS (copied_rows) call for, where the
    runs INTERRUPTED were interrupted: each test's figures worked out here from its other
    runs."""
    kept, left_out = {}, {}
    for test in ("Variants", "Short Integer", "Long Integer"):
        runs = [run for run in rows if run.startswith(f"{test}, ")]
        if runs:
            kept[test] = sorted(int(rows[run]["Microseconds"]) for run in runs if run not in interrupted)
            left_out[test] = len(runs) - len(kept[test])
    medians = {}
    for test, microseconds in kept.items():
        if microseconds:
            middle = len(microseconds) // 2
            medians[test] = (microseconds[middle] if len(microseconds) % 2
                             else (microseconds[middle - 1] + microseconds[middle] + 1) // 2)
    lines = ["Test\tRuns\tFastest us\tMedian us\tSlowest us\tMedian × Long Integer"]
    for test, microseconds in kept.items():
        if not microseconds:
            lines.append(f"{test}\t0\t\t\t\t")
            continue
        multiple = f"{medians[test] / medians['Long Integer']:.2f}" if "Long Integer" in medians else ""
        lines.append(f"{test}\t{len(microseconds)}\t{microseconds[0]}\t{medians[test]}\t{microseconds[-1]}\t{multiple}")
    for test, count in left_out.items():
        if count:
            lines.append(f"Left out of the figures of {test}: "
                         + ("1 run interrupted by a run started during it" if count == 1
                            else f"{count} runs interrupted by a run started during them")
                         + ("" if kept[test] else "; none is left to give figures") + ".")
    spread = [test for test, microseconds in kept.items() if microseconds and microseconds[-1] > 1.3 * microseconds[0]]
    if spread:
        lines.append(f"The machine was busy: the runs of {', '.join(spread)} spread by more than 1.3 times from the "
                     "fastest to the slowest, and so do their figures.")
    return lines


INTERRUPTED = "interrupted by a run started during it"


class InterruptedRuns(Scenario):
    """Runs started, and results copied, inside a run under way, by keys sent while the
    program stands stopped at a known moment of that run: it stops itself as it writes the
    run's Start box, and the keys wait in its queue for the run's first pass of the pump.
    Which run began inside which is read from the log of what the program did (WhatItDid).
    The copy marks each run that another interrupted, with its figure as its box shows it,
    copies a run still under way as under way, and the summary leaves both out, says how
    many, and takes its multiples of Long Integer and its warning from the other runs."""

    logged = True
    maxDiff = None

    def setUp(self):
        pass  # each test starts a program of its own, to stop inside a run of its own

    def restart(self):
        self.doCleanups()
        Scenario.setUp(self)

    def stopped_in(self, run, keys):
        """A program started for the test, that starts RUN with KEYS and stands stopped as
        it writes RUN's Start box."""
        self.stop_at = f"text {run}, Start\t"
        Scenario.setUp(self)
        self.desktop.key(*keys)
        self.assertTrue(self.program.wait_stopped(10), f"{run} began; the program did: {in_short(self.did.lines())}")

    def copy(self):
        """The results that Ctrl+C copies: their runs by name and their summary's lines."""
        self.desktop.key("ctrl+c")
        return self.pasted()

    def pasted(self):
        """The results copied, once the clipboard holds them: it is empty as each program
        starts, none before it having copied on this desktop and lived on."""
        self.assertTrue(poll(10, lambda: (self.desktop.clipboard() or "").startswith("Program\t")), "copied results")
        _, runs, summary = copied_blocks(self.desktop.clipboard())
        return copied_rows(runs), summary.splitlines()

    def test_a_run_started_inside_another_is_marked_and_left_out_of_the_summary(self):
        attempt(self.id(), self.run_all_inside_run_all, self.restart)

    def run_all_inside_run_all(self):
        # Enter, and Enter again as the first Run ALL 3's Long Integer run has begun.
        self.stopped_in("Long Integer, run 1", ("Return",))
        self.desktop.key("Return")
        self.program.cont()
        texts = self.figures(6)
        self.assertIsNotNone(texts, "the six runs' figures over AT-SPI")
        spans = run_spans(self.did.lines())
        inside = {run: begun_inside(spans, run) for run in spans}
        if not any(inside.values()):
            raise NoVerdict(f"the second Enter came after the first Run ALL 3 had ended: {in_short(self.did.lines())}")
        rows, summary = self.copy()
        self.assertEqual(sorted(rows), sorted(spans), "a row for each run")
        for run, row in rows.items():
            with self.subTest(run):
                self.assertEqual(row["Note"], INTERRUPTED if inside[run] else "",
                                 f"runs begun inside it: {inside[run]}")
                self.assertEqual([row[role] for role in ROLES], [texts[f"{run}, {role}"] for role in ROLES],
                                 "as its boxes show it")
                for other in inside[run]:  # inside its interval, so inside its figure
                    self.assertGreaterEqual(int(row["Microseconds"]), int(rows[other]["Microseconds"]), other)
        for run, row in rows.items():
            self.assertRegex(row["Microseconds"], r"^\d+$", f"{run} finished")
        self.assertEqual(summary, summary_of(rows, {run for run in inside if inside[run]}),
                         "the summary of the runs that nothing interrupted")

    # Ctrl+C sent among keys that start runs, as the program stands stopped in a Variants
    # run: the runs that must begin inside which for the copy to come where the row says,
    # and what is copied then: for each run its Stop, Elapsed, Microseconds and Note, and
    # the summary's lines after its header.
    COPIES_IN_A_RUN = (
        ("Ctrl+C in a Variants run, before a Short Integer run begins in it", ("ctrl+c", "alt+s"),
         (("Short Integer, run 1", "Variants, run 1"),),
         {"Variants, run 1": ["", "under way", "", ""]},
         ["Variants\t0\t\t\t\t",
          "Left out of the figures of Variants: 1 run still under way; none is left to give figures."]),
        ("Ctrl+C in a Long Integer run nested in a Variants run", ("alt+l", "ctrl+c", "alt+s"),
         (("Long Integer, run 1", "Variants, run 1"), ("Short Integer, run 1", "Long Integer, run 1")),
         {"Variants, run 1": ["", "under way", "", INTERRUPTED], "Long Integer, run 1": ["", "under way", "", ""]},
         ["Variants\t0\t\t\t\t", "Long Integer\t0\t\t\t\t",
          "Left out of the figures of Variants: 1 run still under way; none is left to give figures.",
          "Left out of the figures of Long Integer: 1 run still under way; none is left to give figures."]),
    )

    def test_a_run_under_way_is_copied_as_under_way(self):
        for what, keys, nesting, runs, summary in self.COPIES_IN_A_RUN:
            with self.subTest(what):
                try:
                    attempt(f"{self.id()} {what}", lambda: self.copy_in_a_run(keys, nesting, runs, summary),
                            self.restart)
                finally:
                    self.doCleanups()

    def copy_in_a_run(self, keys, nesting, runs, summary):
        self.stopped_in("Variants, run 1", ("alt+v",))
        self.desktop.key(*keys)
        self.program.cont()
        texts = self.figures(len(nesting) + 1)
        self.assertIsNotNone(texts, "the runs' figures over AT-SPI")
        spans = run_spans(self.did.lines())
        for inner, outer in nesting:
            if inner not in begun_inside(spans, outer):
                raise NoVerdict(f"{inner} did not begin inside {outer}: {in_short(self.did.lines())}")
        rows, copied_summary = self.pasted()
        self.assertEqual({run: [row["Stop"], row["Elapsed"], row["Microseconds"], row["Note"]]
                          for run, row in rows.items()}, runs)
        for run, row in rows.items():
            self.assertEqual(row["Start"], texts[f"{run}, Start"], f"{run}'s Start")
        self.assertEqual(copied_summary[1:], summary)


class EndingWhileTheClipboardManagerHangs(WithAClipboardManager):
    """With a clipboard manager that takes the request to save the clipboard and never
    answers, the program waits for it up to the hand-over's limit (2 s) after the end, and
    its window has left the screen first. The program is stopped once the manager has the
    request, so that it cannot end while its window is looked for."""

    manager_options = ("--never-answer",)

    def requests(self):
        with open(self.manager_log) as log:
            return log.read().count("asked to save the clipboard")

    def test_each_way_takes_the_window_off_the_screen_before_the_hand_over(self):
        for what, ending in self.WAYS:
            with self.subTest(what):
                Scenario.setUp(self)
                try:
                    self.desktop.key("ctrl+c")
                    self.assertTrue(poll(10, lambda: (self.desktop.clipboard() or "").startswith("Program\t")),
                                    "copied results")
                    asked = self.requests()
                    self.end(ending)
                    self.assertTrue(poll(10, lambda: self.requests() > asked), "the manager asked to save the clipboard")
                    self.program.stop()
                    self.program.stand_still()
                    if self.program.state() not in ("t", "T"):
                        raise NoVerdict("the program had ended before it was stopped in the hand-over")
                    try:
                        self.assertFalse(self.program.viewable(), "the window on the screen during the hand-over")
                        self.assertIsNone(self.program.find_window(), "a window of the program on the screen")
                    finally:
                        self.program.cont()
                    self.assertEnds(10)
                finally:
                    self.doCleanups()


class CopyRefused(Scenario):
    """Ctrl+C on X11, where another client takes the clipboard between the key press and the
    copy: the program stops itself as each copy reaches the toolkit (stopatcopy.cpp), and
    another client (xclip) takes the clipboard meanwhile; the server then refuses the copy
    as the older of the two, which Qt says on standard error (REFUSED). Tried again, the
    copy lands; refused at each of its tries (1 + RETRIES), it is reported in a message box
    that a screen reader finds as an alert, and the window goes on."""

    RETRIES = 10  # toolkit/clipboardcopy.h: CopyRetries
    REFUSED = "QXcbClipboard::setMimeData: Cannot set X11 selection owner"

    @staticmethod
    def others(tries):
        return f"another program's text, taken before try {tries}"

    def setUp(self):
        library = os.environ.get("STOPATCOPY", "")
        if not os.path.exists(library):
            self.fail(f"no library that stops the program at a copy (STOPATCOPY={library!r})")
        self.settings = tuple(f"{k}={v}" for k, v in combined(BINARY, {"LD_PRELOAD": library}).items())
        super().setUp()
        self.earlier_refusals = self.logged_refusals()  # an earlier run's, in the same log

    def logged_refusals(self):
        with open(os.path.join(OUT, f"tembrel-{self.program.name}.log"), errors="replace") as log:
            return log.read().count(self.REFUSED)

    def refusals(self):
        """The tries of this program's copies that the server refused."""
        return self.logged_refusals() - self.earlier_refusals

    def try_with_the_clipboard_taken(self, tries):
        """Lets the program's next try go on once another client has taken the clipboard
        with a text of its own (the try's number told apart from the one before), and waits
        until it has been refused: TRIES refusals in all."""
        self.assertTrue(self.program.wait_stopped(10), f"try {tries} of the copy")
        others = os.path.join(OUT, "others.txt")
        with open(others, "w") as text:
            text.write(self.others(tries))
        self.desktop.spawn(["xclip", "-quiet", "-selection", "clipboard", others], "xclip.log")
        self.assertTrue(poll(10, lambda: self.desktop.clipboard() == self.others(tries)), "the clipboard taken by xclip")
        self.program.cont()
        if not poll(10, lambda: self.refusals() >= tries):
            raise NoVerdict(f"the server took try {tries} of the copy: xclip's time was no later than the toolkit's")
        self.assertEqual(self.refusals(), tries, "the tries refused")

    def report(self):
        """The program's alert titled "Copy results", showing, and the texts under it."""
        Atspi = self.desktop.a11y.Atspi
        for node in self.desktop.a11y.walk(self.desktop.a11y.application(self.program.pid)):
            if node.get_role() == Atspi.Role.ALERT and node.get_name() == "Copy results" and self.desktop.a11y.showing(node):
                return [child.get_name() for child in self.desktop.a11y.walk(node) if child.get_name()]
        return None

    def test_refused_once_the_copy_lands_when_tried_again(self):
        self.desktop.key("ctrl+c")
        self.try_with_the_clipboard_taken(1)
        self.assertTrue(self.program.wait_stopped(10), "the copy tried again")
        self.program.cont()
        self.assertTrue(poll(10, lambda: (self.desktop.clipboard() or "").startswith("Program\t")),
                        f"the results on the clipboard; it holds {self.desktop.clipboard()!r}")
        self.assertEqual(self.refusals(), 1, "the tries refused")
        self.assertIsNone(self.report(), "no report of a copy that landed")

    def test_refused_at_every_try_the_copy_is_reported(self):
        self.desktop.key("ctrl+c")
        for tries in range(1, 2 + self.RETRIES):
            self.try_with_the_clipboard_taken(tries)
        report = poll(10, self.report)
        self.assertIsNotNone(report, "an alert titled \"Copy results\" over AT-SPI")
        self.assertIn("Nothing was copied: another program holds the clipboard.", report)
        self.assertEqual(self.desktop.clipboard(), self.others(1 + self.RETRIES))
        self.desktop.key("Escape")
        self.assertTrue(poll(10, lambda: self.report() is None), "the report dismissed by Esc")
        self.assertTrue(poll(10, self.program.is_active), "the window active again")
        self.desktop.key("Escape")
        self.assertEnds(5)


class EndingInsideARun(Scenario):
    """Every way of ending the program, sent while a run has begun: the program stops itself
    as it writes the run's Start box, is ended, and goes on. What it did is read from its
    log (WhatItDid): once the ending has reached it, nothing more happens, no further pass,
    no text, no box shown, and it ends with status 0."""

    logged = True

    # What starts the run, as xdotool arguments ({x} {y}: the middle of "&Variants"), how the
    # program is then ended, and the run whose Start box it stops at.
    CLICK_ON_VARIANTS = ("mousemove", "--window", "{window}", "{x}", "{y}", "click", "1")
    WAYS = (
        ("Esc during a Variants run", CLICK_ON_VARIANTS, ("key", "Escape"), "Variants, run 1"),
        ("Esc during Run ALL 3's Long Integer run", ("key", "Return"), ("key", "Escape"), "Long Integer, run 1"),
        ("Alt+E during a Variants run", CLICK_ON_VARIANTS, ("key", "alt+e"), "Variants, run 1"),
        ("a click on End during a Variants run", CLICK_ON_VARIANTS, "click on End", "Variants, run 1"),
        ("the window manager's close during a Variants run", CLICK_ON_VARIANTS, "delete window", "Variants, run 1"),
        ("the close asked of the window manager (wmctrl) during a Variants run", CLICK_ON_VARIANTS, "wmctrl",
         "Variants, run 1"),
        ("the window destroyed by another client during a Variants run", CLICK_ON_VARIANTS,
         ("windowclose", "{window}"), "Variants, run 1"),
        ("Esc during a Long Integer run nested in a Variants run", ("key", "alt+v", "alt+l"), ("key", "Escape"),
         "Long Integer, run 1"),
    )

    def setUp(self):
        pass  # each way starts a program of its own

    def send(self, arguments, button="Variants"):
        x, y, w, h = BUTTONS[button]
        self.desktop.xdotool(*(a.format(window=self.program.window, x=x + w // 2, y=y + h // 2) for a in arguments))

    def test_nothing_happens_after_the_ending(self):
        for what, start, ending, run in self.WAYS:
            with self.subTest(what):
                self.stop_at = f"text {run}, Start\t"
                Scenario.setUp(self)
                try:
                    attempt(f"{self.id()} {what}", lambda: self.ends_inside_the_run(start, ending), self.restart)
                finally:
                    self.doCleanups()

    def restart(self):
        self.doCleanups()
        Scenario.setUp(self)

    def ends_inside_the_run(self, start, ending):
        self.send(start)
        self.assertTrue(self.program.wait_stopped(10), f"the run began; the program did: {self.did.lines()}")
        begun = len(self.did.lines())
        if ending == "click on End":
            self.send(self.CLICK_ON_VARIANTS, "End")
        elif ending == "delete window":
            self.program.delete_window()
        elif ending == "wmctrl":
            self.desktop.run("wmctrl", "-i", "-c", self.program.window, check=True)
        else:
            self.send(ending)
        self.program.cont()
        status = self.program.wait_exit(10)
        did = self.did.lines()
        after = after_the_ending(did, begun)
        self.assertEqual(after, [], f"what the program did after the ending: {in_short(after)}")
        self.assertEqual(status, 0, "the program's exit status (None: still running)")


# ---- a run slow enough to watch shows its progress as it goes

class Progress(Scenario):
    """With the program's clocks made faster, a Variants run is a slow one to the program:
    its Elapsed box shows the run's progress as it goes, as a screen reader hears it."""

    faster = True

    def test_a_slow_run_shows_its_progress_in_its_elapsed_box(self):
        a11y = self.desktop.a11y
        inserted = a11y.record("object:text-changed:insert")
        # A first run whose figure comes in over the listener shows that the program tells
        # it of every text from then on.
        self.desktop.key("alt+l")
        self.assertTrue(a11y.wait_events(20, lambda: any(str(text).endswith(" seconds") for _, text in inserted)),
                        "the Long Integer run's figure heard")
        del inserted[:]
        self.desktop.key("alt+v")
        self.assertTrue(a11y.wait_events(20, lambda: any(str(text).endswith(" seconds") for _, text in inserted)),
                        "the Variants run's figure heard")
        heard = [str(text) for source, text in inserted if source.get_name() == "Variants, run 1, Elapsed"]
        figure = heard[-1] if heard else ""
        seconds = float(re.sub(r"\D", ".", figure.split(" ")[0]) or 0)
        if seconds < 1:
            raise NoVerdict(f"the Variants run took {figure!r} even with the program's clocks made faster: "
                            "not long enough to show its progress")
        progress = heard[:-1]
        self.assertTrue(progress and all(text.isdigit() for text in progress), f"progress texts, then the figure: {heard}")
        numbers = [int(text) for text in progress]
        self.assertEqual(numbers, sorted(set(numbers)), f"progress in the order of the passes: {heard}")
        self.assertTrue(set(numbers) <= set(range(10, 201, 10)), f"every tenth pass: {heard}")
        # At most one screen update every 50 ms of its time: a run of a second shows its
        # progress many times.
        self.assertGreaterEqual(len(numbers), 4, f"progress shown during a run of {figure}: {heard}")


# ---- six runs of every test widen the window; a seventh does nothing

class Widening(Scenario):
    logged = True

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

        # Nothing is to happen. The Esc sent behind it is handled after it: once the program
        # has ended, its log tells everything the seventh Alt+R made it do.
        logged = len(self.did.lines())
        self.desktop.key("alt+r", "Escape")
        self.assertEnds(10)
        after = self.did.lines()[logged:]
        self.assertTrue(after and all(line.startswith("ending ") for line in after),
                        f"the program did nothing but end after six runs: {after}")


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
    """Run ALL 3 with the program's clocks made faster, so that a figure of a second or
    more comes out, as it does on a slow machine."""

    faster = True

    def long_figure(self):
        """The column and the test that got a figure of a second or more."""
        self.desktop.key("alt+r")
        texts = self.figures(3)
        self.assertIsNotNone(texts, "the three runs' figures over AT-SPI")
        figures = {test: texts.get(f"{test}, run 1, Elapsed", "") for test in BOX_TOPS}
        for test, figure in figures.items():
            self.assertRegex(figure, r"^\d*\D\d{3} seconds$", f"the figure of {test}")
        for test, figure in figures.items():
            if figure[0].isdigit():
                return 0, test
        raise NoVerdict(f"no run took a second even with the program's clocks made faster: {figures}")

    def moved_pixels(self, column, test, role):
        """Pixels of the box that differ between its cursor at the start and at the end of
        its text: 0 where the text shows whole; a scrolled text moves them all."""
        s = self.program.scale
        x, y, w, h = (v * s for v in box_rect(test, role, column))
        name = f"{test}, run {column + 1}, {role}"
        self.program.click(x + w // 2, y + h // 2)
        self.desktop.key("Home")
        home = self.screenshot_with_caret(name, lambda count: 0)
        self.desktop.key("End")
        end = self.screenshot_with_caret(name, lambda count: count)
        moved = home.differing(end, (x, y, w, h))
        if moved:
            self.keep(end, f"cut-{role}")
        return moved

    def screenshot_with_caret(self, name, offset):
        """The screenshot once box NAME's caret stands at OFFSET(its character count), and
        the program has answered for it: the key that moved it has been handled."""
        def moved():
            box = next((box["node"] for box in self.program.boxes() if box["name"] == name), None)
            return box is not None and box.get_caret_offset() == offset(box.get_character_count())
        self.assertTrue(poll(10, moved), f"the caret of {name} moved by the key")
        return self.program.screenshot()

    def test_times_of_day_and_a_long_figure_show_whole(self):
        column, test = self.long_figure()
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

    def test_too_few_files_to_start(self):
        """Below the files a start needs, the program says so in one line of its own and
        ends with status 1, before Qt or GLib could end it in a trap (status 133 at 5 and 6).
        The row of 8 above is the least it lets through, which reaches the fonts."""
        if sanitized(BINARY):
            self.skipTest("the sanitizers' runtime opens files of its own")
        for open_files in (4, 5, 6, 7):
            with self.subTest(open_files=open_files):
                program_name = f"{self.id().split('.')[-1]}-{open_files}"
                if os.path.exists(self.log_of(program_name)):
                    os.remove(self.log_of(program_name))
                command = ["sh", "-c", f'ulimit -n {open_files} && exec "$0"', BINARY]
                program = self.desktop.start_program(command, program_name, main_window=False)
                self.addCleanup(program.close)
                self.assertEqual(program.wait_exit(10), 1, "the exit status")
                with open(self.log_of(program_name), errors="replace") as log:
                    self.assertEqual(log.read(), f"tembrel: the window cannot be opened: at the limit of {open_files} "
                                                 f"open files (ulimit -n) the program may open {open_files - 3} "
                                                 "more, and a start needs 5\n")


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
