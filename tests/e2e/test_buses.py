#!/usr/bin/python3
"""The real tembrel on a desktop of its own whose buses fail it: a session bus that takes
connections and never answers, an accessibility bus launcher or bus stopped (SIGSTOP)
before the program starts, and the accessibility bus stopped while the program runs. In
each, the window shows and works, Esc ends it with status 0, and the program says on
standard error that it goes on without accessibility.

    test_buses.py [SCENARIO...]     TEMBREL=BINARY, WHATITDID=LIBRARY, E2E_OUT=FOLDER

What the program did is read from its own log (whatitdid.cpp): over AT-SPI there is
nothing to read while its bus is stopped. Exits 77 when every test it ran was skipped, or
when none failed and one gave no verdict.
"""
import os
import re
import signal
import socket
import subprocess
import sys
import threading
import unittest

from desktop import Desktop, DesktopError, NoVerdict, WhatItDid, combined, poll, run_tests
from layout import BUTTONS

BINARY = os.environ.get("TEMBREL", "")
OUT = os.environ.get("E2E_OUT", "e2e-out")

# How long the program may take to go on without its bus, at most: well past its own bound
# of 2 s and the time it takes to see a bus stopped, on a slow machine too, and well short
# of the 25 s that Qt's bridge waits for each answer (D-Bus's default).
GIVEN_UP_SECONDS = 15
# A window that Qt's bridge keeps from showing never shows: the start is given as long.
WINDOW_SECONDS = 20
# Run ALL 3 by Enter, as the log tells it: three tests, each with its Stop box written.
RUN_ALL_STOPS = 3


class SilentBus:
    """A socket at PATH that takes every connection and never answers, nor closes one."""

    def __init__(self, path):
        self.server = socket.socket(socket.AF_UNIX)
        self.server.bind(path)
        self.server.listen(16)
        self.taken = []
        self.address = f"unix:path={path}"
        threading.Thread(target=self.take, daemon=True).start()

    def take(self):
        while True:
            try:
                self.taken.append(self.server.accept()[0])
            except OSError:
                return

    def close(self):
        self.server.close()
        for connection in self.taken:
            connection.close()


class BrokenBuses(unittest.TestCase):
    """One desktop, with its session and accessibility buses, for the tests of a class; each
    test starts the program itself, with what it did logged."""

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop(OUT).__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    def start(self, name, settings=()):
        """The program, started with SETTINGS, its window found and painted."""
        self.did = WhatItDid(os.path.join(OUT, f"{name}-what-it-did.log"))
        self.log = os.path.join(OUT, f"tembrel-{name}.log")
        if os.path.exists(self.log):
            os.remove(self.log)  # an earlier run's, which the program's own would extend
        preload = [f"{k}={v}" for k, v in combined(BINARY, self.did.settings()).items()]
        try:
            program = self.desktop.start_program([BINARY], name, [*preload, *settings], window_seconds=WINDOW_SECONDS)
        except DesktopError as error:
            self.fail(f"the window did not show: {error}")
        self.addCleanup(program.close)
        return program

    def stops(self):
        return sum(", Stop\t" in line for line in self.did.lines())

    def given_up(self):
        """The program's lines on standard error that say it goes on without accessibility."""
        with open(self.log, errors="replace") as log:
            return [line for line in log.read().splitlines()
                    if line.startswith("tembrel: ") and "without accessibility" in line]

    def assertWorksAndEnds(self, program, cause):
        """Enter runs all three tests, a click on Long Integer runs it, the program has said
        once that it goes on without accessibility because of CAUSE, and Esc ends it."""
        before = self.stops()
        self.desktop.key("Return")
        self.assertTrue(poll(GIVEN_UP_SECONDS, lambda: self.stops() >= before + RUN_ALL_STOPS),
                        f"Run ALL 3 by Enter, as the log tells it: {self.did.lines()[-3:]}")
        x, y, w, h = BUTTONS["Long Integer"]
        program.click(x + w // 2, y + h // 2)
        self.assertTrue(poll(GIVEN_UP_SECONDS, lambda: self.stops() >= before + RUN_ALL_STOPS + 1),
                        f"Long Integer by a click, as the log tells it: {self.did.lines()[-3:]}")
        self.assertTrue(poll(GIVEN_UP_SECONDS, self.given_up), "a line on standard error")
        self.assertEqual(len(self.given_up()), 1, self.given_up())
        self.assertRegex(self.given_up()[0], cause)
        self.desktop.key("Escape")
        self.assertEqual(program.wait_exit(GIVEN_UP_SECONDS), 0, "the exit status (None: still running)")

    # ---- the accessibility buses' processes

    def bus_processes(self):
        """{"launcher": pid, "bus": pid} of the accessibility bus launcher that the desktop
        started and of the bus it started, in the launcher's session."""
        launcher = next(p.pid for p in self.desktop.processes if "at-spi-bus-launcher" in " ".join(p.args))
        listed = subprocess.run(["ps", "-o", "pid=,args=", "-s", str(launcher)], capture_output=True, text=True).stdout
        buses = [int(line.split()[0]) for line in listed.splitlines() if "at-spi2/accessibility.conf" in line]
        if len(buses) != 1:
            raise DesktopError(f"not one accessibility bus in the session of its launcher: {listed}")
        return {"launcher": launcher, "bus": buses[0]}

    def stopped(self, which):
        """Stops the accessibility bus's process WHICH ("launcher", "bus") until the test ends."""
        pid = self.bus_processes()[which]
        os.kill(pid, signal.SIGSTOP)
        self.addCleanup(os.kill, pid, signal.SIGCONT)
        return pid

    def queued_for(self, program, pid):
        """The bytes that the bus PID has sent the program and the program has not read."""
        sockets = subprocess.run(["ss", "-xpn"], capture_output=True, text=True).stdout.splitlines()
        # Netid State Recv-Q Send-Q Local-address Port Peer-address Port Process
        rows = [line.split() for line in sockets if re.search(r"pid=\d+,", line)]
        of_the_bus = {row[5] for row in rows if f"pid={pid}," in row[-1]}
        return sum(int(row[2]) for row in rows if f"pid={program.pid}," in row[-1] and row[7] in of_the_bus)


class NoAnswerAtTheStart(BrokenBuses):
    """A bus that does not answer as the program starts: the window shows all the same."""

    def test_session_bus_that_never_answers(self):
        silent = SilentBus(os.path.join(self.desktop.tmp.name, "silent-bus"))
        self.addCleanup(silent.close)
        program = self.start("silent-session-bus", [f"DBUS_SESSION_BUS_ADDRESS={silent.address}"])
        self.assertTrue(silent.taken, "the program connected to the silent bus")
        self.assertWorksAndEnds(program, r"^tembrel: the session bus does not answer")

    def test_accessibility_bus_launcher_stopped(self):
        self.stopped("launcher")
        program = self.start("launcher-stopped")
        self.assertWorksAndEnds(program, r"^tembrel: the accessibility bus launcher \(org\.a11y\.Bus on the session "
                                         r"bus\) does not answer")

    def test_accessibility_bus_stopped(self):
        self.stopped("bus")
        program = self.start("bus-stopped-before")
        self.assertWorksAndEnds(program, r"^tembrel: the accessibility bus does not answer")


class BusStoppedWhileRunning(BrokenBuses):
    """The accessibility bus stopped once the program is on it, with a client listening to
    its events as a screen reader does: Qt's bridge then holds each key for the registry,
    and waits for it whenever a client starts or stops listening."""

    def test_stopped_while_the_program_waits_for_input(self):
        program = self.start("bus-stopped-while-waiting")
        self.desktop.a11y.record("object:text-changed:insert")
        if not self.desktop.settle(60):
            raise NoVerdict("the desktop's processes did not all come to rest in 60 s")
        self.stopped("bus")
        self.assertWorksAndEnds(program, r"^tembrel: the accessibility bus has stopped answering")

    def test_stopped_as_a_client_starts_listening(self):
        # The client's start reaches the program while it is stopped; once it goes on, it
        # asks the stopped bus which events are listened to.
        program = self.start("bus-stopped-as-a-client-listens")
        program.stop()
        self.addCleanup(program.cont)
        if not program.wait_stopped(10):
            raise NoVerdict("the program did not stop in 10 s")
        bus = self.bus_processes()["bus"]
        self.desktop.a11y.record("object:text-changed:insert")
        if not poll(10, lambda: self.queued_for(program, bus) > 0):
            raise NoVerdict("the news of the client's start did not reach the program in 10 s")
        self.stopped("bus")
        program.cont()
        self.assertWorksAndEnds(program, r"^tembrel: the accessibility bus has stopped answering")


if __name__ == "__main__":
    sys.exit(run_tests(sys.argv))
