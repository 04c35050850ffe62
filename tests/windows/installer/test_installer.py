#!/usr/bin/python3
"""The Windows installer as it ships, under Wine, in a prefix made for this run alone: the
installer itself, then what a silent install leaves (the program's folder, its Start-menu
shortcut, its uninstall entry), then each silent install and uninstall that must refuse
(the program running from the folder, a /D= that names no usable folder) and leave all as
it was, then a second folder's install and the first folder's uninstall, which leaves the
second's entry and shortcut, then what the last silent uninstall leaves: nothing of its own.
The program runs on the end-to-end tests' desktop (tests/e2e/desktop.py).

    test_installer.py      TEMBREL_INSTALLER=SETUP.EXE, TEMBREL_ZIP=ZIP (the same files),
                           TEMBREL_VERSION=VERSION, E2E_OUT=FOLDER for the program's logs
"""
import hashlib
import os
import pwd
import re
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))

from desktop import Desktop, DesktopError, end_process, poll  # noqa: E402

INSTALLER = os.environ.get("TEMBREL_INSTALLER", "")
ZIP = os.environ.get("TEMBREL_ZIP", "")
VERSION = os.environ.get("TEMBREL_VERSION", "")
OUT = os.path.abspath(os.environ.get("E2E_OUT", "installer-wine-out"))
WINE64 = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"

NAME = "Integer versus Variant Tembrel"
USER = pwd.getpwuid(os.getuid()).pw_name  # Wine names the user's folder after the Unix user
FOLDER = rf"C:\users\{USER}\AppData\Local\Programs\{NAME}"
PROGRAM = FOLDER + r"\tembrel.exe"
UNINSTALLER = FOLDER + r"\Uninstall.exe"
# A second installation's, with /D=.
OTHER_FOLDER = rf"C:\users\{USER}\AppData\Local\Programs\tembrel-elsewhere"
SHORTCUT = rf"C:\users\{USER}\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\{NAME}.lnk"
KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\tembrel"
# Where a per-machine installer, or a 32-bit one, would have put its entry.
OTHER_KEYS = (r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\tembrel",
              r"HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\tembrel",
              r"HKCU\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\tembrel")

# What the uninstall may leave of what the install made: Windows' own shared places, which
# other programs use too (the user's programs folder, the user's list of uninstall entries),
# and the copy of Uninstall.exe in the user's temporary folder (a temporary file's name),
# which deleted Uninstall.exe and its folder and has Windows delete itself at the next start.
SHARED_FOLDERS = (rf"C:\users\{USER}\AppData\Local\Programs",)
UNINSTALLER_COPY = re.compile(rf"C:\\users\\{re.escape(USER)}\\Temp\\ns[a-z][0-9a-f]+\.tmp$", re.IGNORECASE)
SHARED_KEYS = (r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall",)

# The prefix's settings for every Wine process of the test.
PREFIX_SETTINGS = {"WINEDEBUG": "-all,err+module", "WINEDLLOVERRIDES": "mscoree,mshtml="}

work = None
desktop = None
wine = {}
before = {}  # the prefix's files and registry keys before the install


def host_path(windows_path):
    """Where C:\\... is in the prefix."""
    drive, rest = windows_path.split("\\", 1)
    assert drive == "C:", windows_path
    return os.path.join(wine["WINEPREFIX"], "drive_c", *rest.split("\\"))


def windows_path(host):
    return "C:\\" + "\\".join(os.path.relpath(host, os.path.join(wine["WINEPREFIX"], "drive_c")).split(os.sep))


def run_wine(*args, timeout=120):
    return subprocess.run([WINE64, *args], env=wine, capture_output=True, text=True, stdin=subprocess.DEVNULL,
                          timeout=timeout)


def wait_for_wine():
    """Until every process of the prefix has ended and the server has written the
    registry out. False where one still ran after two minutes: then all are ended."""
    try:
        subprocess.run([WINESERVER, "-w"], env=wine, timeout=120)
        return True
    except subprocess.TimeoutExpired:
        subprocess.run([WINESERVER, "-k"], env=wine)
        return False


def prefix_files():
    drive = os.path.join(wine["WINEPREFIX"], "drive_c")
    found = set()
    for top, folders, files in os.walk(drive):
        for name in folders + files:
            found.add(windows_path(os.path.join(top, name)))
    return found


def registry_keys():
    """The names of every key of HKCU and HKLM, as the prefix's registry files hold them."""
    keys = set()
    for hive, file in (("HKCU", "user.reg"), ("HKLM", "system.reg")):
        with open(os.path.join(wine["WINEPREFIX"], file), encoding="utf-8", errors="replace") as reg:
            for line in reg:
                found = re.match(r"^\[(.*)\] \d+", line)
                if found:
                    keys.add(hive + "\\" + found.group(1).replace("\\\\", "\\"))
    return keys


def reg_values(key):
    """The values of KEY, as `reg query` prints them: {name: (type, text)}; None for no key."""
    query = run_wine("reg", "query", key)
    if query.returncode != 0:
        return None
    values = {}
    for line in query.stdout.splitlines():
        found = re.match(r"^ {4}(.+?) {4}(REG_\w+) {4}(.*)$", line)
        if found:
            values[found.group(1)] = (found.group(2), found.group(3))
    return values


def read_shortcut(path):
    """What a .lnk file (the Shell Link format) says: its target's local path, working folder,
    arguments, icon file and icon index."""
    with open(path, "rb") as lnk:
        data = lnk.read()
    if data[:4] != b"L\0\0\0":
        raise AssertionError(f"{path} is not a shortcut")
    flags, = struct.unpack_from("<I", data, 0x14)
    icon_index, = struct.unpack_from("<i", data, 0x38)
    at = 0x4C
    if flags & 0x1:  # a target ID list
        size, = struct.unpack_from("<H", data, at)
        at += 2 + size
    target = None
    if flags & 0x2:  # link info, with the target's local path
        size, _, info_flags, _, local_path_at = struct.unpack_from("<5I", data, at)
        if info_flags & 0x1:
            end = data.index(b"\0", at + local_path_at)
            target = data[at + local_path_at:end].decode("cp1252")
        at += size
    strings = {}
    for bit, name in ((0x4, "description"), (0x8, "relative path"), (0x10, "working folder"),
                      (0x20, "arguments"), (0x40, "icon file")):
        if flags & bit:
            count, = struct.unpack_from("<H", data, at)
            at += 2
            strings[name] = data[at:at + 2 * count].decode("utf-16-le").rstrip("\0")
            at += 2 * count
    return {"target": target, "working folder": strings.get("working folder"),
            "arguments": strings.get("arguments", ""), "icon file": strings.get("icon file"),
            "icon index": icon_index}


def setUpModule():
    global desktop, work
    for name, path in (("TEMBREL_INSTALLER", INSTALLER), ("TEMBREL_ZIP", ZIP)):
        if not os.path.isfile(path):
            raise AssertionError(f"{name}={path!r}: no such file")
    work = tempfile.TemporaryDirectory(prefix="tembrel-installer-")
    # The desktop, for the program that runs while an install or uninstall must refuse. Wine
    # stays quiet but for a DLL it cannot load, and offers to install neither .NET nor its
    # HTML engine.
    desktop = Desktop(OUT, accessibility=False).__enter__()
    wine.update(desktop.env(**PREFIX_SETTINGS, WINEPREFIX=os.path.join(work.name, "prefix")))
    started = time.monotonic()
    if run_wine("wineboot", "--init").returncode != 0:
        raise AssertionError("wineboot could not make a fresh prefix")
    wait_for_wine()
    print(f"# Wine prefix made in {time.monotonic() - started:.0f} s", file=sys.stderr)
    before["files"] = prefix_files()
    before["keys"] = registry_keys()
    started = time.monotonic()
    install = run_wine(INSTALLER, "/S")
    wait_for_wine()
    print(f"# silent install: status {install.returncode}, {time.monotonic() - started:.1f} s", file=sys.stderr)
    if install.returncode != 0:
        raise AssertionError(f"the silent install ended with status {install.returncode}: {install.stderr}")


def tearDownModule():
    if wine:
        subprocess.run([WINESERVER, "-k"], env=wine, capture_output=True)
    if desktop is not None:
        desktop.close()
    if work is not None:
        work.cleanup()


def start_program(name):
    """The installed program, started as its shortcut starts it, once its window shows."""
    settings = [f"{k}={wine[k]}" for k in ("WINEPREFIX", *PREFIX_SETTINGS)]
    try:
        # The first start in a new prefix starts Wine's own services too.
        return desktop.start_program([WINE64, PROGRAM], name, settings, window_seconds=30)
    except DesktopError as error:
        raise AssertionError(f"the installed program did not start: {error}")


def snapshot():
    """The prefix as an install or uninstall may change it: every file and folder by its
    path, each file outside C:\\windows with the digest of its contents and its time, the
    uninstall entry's values and the registry's keys. Taken once every process of the
    prefix has ended (wait_for_wine), so that the registry is written out."""
    drive = os.path.join(wine["WINEPREFIX"], "drive_c")
    files = {}
    for top, folders, names in os.walk(drive):
        for name in folders + names:
            path = os.path.join(top, name)
            seen = None
            if name in names and os.path.isfile(path) and not windows_path(path).lower().startswith("c:\\windows\\"):
                with open(path, "rb") as file:
                    seen = (hashlib.sha256(file.read()).hexdigest(), os.stat(path).st_mtime_ns)
            files[windows_path(path)] = seen
    return {"files": files, "entry": reg_values(KEY), "keys": registry_keys()}


def changes(before, after):
    """What changed from the snapshot BEFORE to AFTER, a line each; none when nothing did."""
    lines = [f"gone: {path}" for path in sorted(before["files"].keys() - after["files"].keys())]
    lines += [f"new: {path}" for path in sorted(after["files"].keys() - before["files"].keys())]
    lines += [f"changed: {path}" for path in sorted(before["files"].keys() & after["files"].keys())
              if before["files"][path] != after["files"][path]]
    if before["entry"] != after["entry"]:
        lines.append(f"uninstall entry: {before['entry']} -> {after['entry']}")
    lines += [f"key gone: {key}" for key in sorted(before["keys"] - after["keys"])]
    lines += [f"new key: {key}" for key in sorted(after["keys"] - before["keys"])]
    return lines


class Installer(unittest.TestCase):
    """The installer file itself."""

    def test_is_a_64_bit_program(self):
        with open(INSTALLER, "rb") as exe:
            head = exe.read(4096)
        pe, = struct.unpack_from("<I", head, 0x3C)
        self.assertEqual(head[pe:pe + 4], b"PE\0\0")
        machine, = struct.unpack_from("<H", head, pe + 4)
        self.assertEqual(hex(machine), "0x8664", "the machine of its PE header (0x14c: 32-bit x86)")

    def test_asks_for_no_administrator_rights(self):
        # Its manifest, stored as it is in the installer's resources.
        with open(INSTALLER, "rb") as exe:
            levels = re.findall(rb'requestedExecutionLevel level="(\w+)"', exe.read())
        self.assertEqual(levels, [b"asInvoker"])


def digests(folder):
    found = {}
    for top, _, files in os.walk(folder):
        for name in files:
            with open(os.path.join(top, name), "rb") as file:
                found[os.path.relpath(os.path.join(top, name), folder).replace(os.sep, "/")] = \
                    hashlib.sha256(file.read()).hexdigest()
    return found


class Installed(unittest.TestCase):
    """What the silent install left."""

    def test_folder_holds_the_zips_files_and_the_uninstaller(self):
        installed = digests(host_path(FOLDER))
        self.assertIn("Uninstall.exe", installed)
        del installed["Uninstall.exe"]
        top = os.path.basename(ZIP)[:-len(".zip")] + "/"  # the zip's one top folder
        zipped = {}
        with zipfile.ZipFile(ZIP) as archive:
            for entry in archive.infolist():
                if not entry.is_dir():
                    zipped[entry.filename.removeprefix(top)] = hashlib.sha256(archive.read(entry)).hexdigest()
        self.assertIn("tembrel.exe", zipped)
        self.assertEqual(sorted(installed), sorted(zipped), "the files")
        self.assertEqual(installed, zipped, "their contents")

    def test_start_menu_shortcut_starts_the_installed_program(self):
        path = host_path(SHORTCUT)
        self.assertTrue(os.path.isfile(path), f"{SHORTCUT} exists")
        self.assertEqual(read_shortcut(path), {"target": PROGRAM, "working folder": FOLDER, "arguments": "",
                                               "icon file": PROGRAM, "icon index": 0})

    def test_uninstall_entry(self):
        values = reg_values(KEY)
        self.assertIsNotNone(values, f"{KEY} exists")
        expected = {
            "DisplayName": ("REG_SZ", NAME),
            "DisplayVersion": ("REG_SZ", VERSION),
            "Publisher": ("REG_SZ", "The Tembrel developers"),
            "DisplayIcon": ("REG_SZ", PROGRAM + ",0"),
            "InstallLocation": ("REG_SZ", FOLDER),
            "UninstallString": ("REG_SZ", f'"{UNINSTALLER}"'),
            "QuietUninstallString": ("REG_SZ", f'"{UNINSTALLER}" /S'),
            "NoModify": ("REG_DWORD", "0x1"),
            "NoRepair": ("REG_DWORD", "0x1"),
        }
        for name, value in expected.items():
            with self.subTest(name):
                self.assertEqual(values.get(name), value)
        with self.subTest("EstimatedSize"):
            kind, text = values.get("EstimatedSize", (None, "0"))
            self.assertEqual(kind, "REG_DWORD")
            files = 0
            for top, _, names in os.walk(host_path(FOLDER)):
                files += sum(os.path.getsize(os.path.join(top, name)) for name in names)
            # KiB, within 1% of what the folder's files hold.
            self.assertAlmostEqual(int(text, 16), files / 1024, delta=files / 1024 / 100)
        with self.subTest("no other values"):
            self.assertEqual(sorted(set(values) - set(expected) - {"EstimatedSize"}), [])

    def test_nothing_per_machine_or_in_the_32_bit_view(self):
        for key in OTHER_KEYS:
            with self.subTest(key):
                self.assertIsNone(reg_values(key))


# Each install or uninstall that cannot do all it was asked: what it is, whether the
# installed program runs meanwhile, the command.
# /D= as a user writes it: unquoted, last, its folder's spaces and all. (Wine quotes each
# argument with a space, and NSIS passes over a /D= in quotes.)
def unquoted(option):
    return tuple(option.split(" "))


REFUSALS = (
    ("install over the running program", True, (INSTALLER, "/S")),
    ("uninstall while the program runs", True, (UNINSTALLER, "/S")),
    ("install onto a drive that does not exist", False, (INSTALLER, "/S", r"/D=Q:\nodrive\x")),
    ("install into a file", False, (INSTALLER, "/S", *unquoted("/D=" + FOLDER + r"\LICENSE.txt"))),
    ("install under a file", False, (INSTALLER, "/S", *unquoted("/D=" + FOLDER + r"\LICENSE.txt\x"))),
    ("install into an empty /D=", False, (INSTALLER, "/S", "/D=")),
    ("install into a relative /D=", False, (INSTALLER, "/S", "/D=tembrel")),
    ("install into a /D= in quotes", False, (INSTALLER, "/S", rf"/D=C:\users\{USER}\tembrel elsewhere")),
)

# The same with its windows, while the program runs: the keys that lead to the question
# (the installer's licence and folder pages; the uninstaller's "Remove ...?"), and Cancel.
CANCELLED = (
    ("install over the running program, cancelled when asked", (INSTALLER,), ("Return", "Return")),
    ("uninstall while the program runs, cancelled when asked", (UNINSTALLER,), ("Return",)),
)


def windows_of(process):
    """The visible windows of PROCESS, as X knows them."""
    return (desktop.run("xdotool", "search", "--onlyvisible", "--pid", str(process.pid)) or "").split()


def question_of(process):
    """The window of PROCESS that stands over another (WM_TRANSIENT_FOR): its question."""
    for window in windows_of(process):
        if "window id #" in (desktop.run("xprop", "-id", window, "WM_TRANSIENT_FOR") or ""):
            return window
    return None


def press(window, *keys):
    """KEYS in WINDOW, made the active one first: the window manager gives a window that
    a program shows while another of its own is up no focus of its own."""
    desktop.run("xdotool", "windowactivate", "--sync", window)
    desktop.key(*keys)


def answer_the_question(command, keys, answer, program):
    """Runs COMMAND with its windows while PROGRAM runs: sends KEYS once its first window
    shows, waits for the question about the running program, answers it (Cancel, or Retry
    once the program has ended), and once it has gone presses the last page's default
    button (Close) until the command ends. Its exit status."""
    process = subprocess.Popen([WINE64, *command], env=wine, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)

    def closed():
        ending = windows_of(process)
        if ending:
            press(ending[0], "Return")
        return process.poll() is not None

    try:
        first = poll(30, lambda: process.poll() is None and windows_of(process))
        if not first:
            raise AssertionError(f"{command[0]} showed no window (status {process.poll()})")
        # Each key is read in turn, and each page made before the next key is read.
        press(first[0], *keys)
        question = poll(30, lambda: process.poll() is None and question_of(process))
        if not question:
            raise AssertionError(f"{command[0]} never asked to close the program (status {process.poll()})")
        if answer == "Retry":
            program.close()
            press(question, "Return")
        else:
            press(question, "Escape")
        if not poll(30, lambda: question_of(process) is None):
            raise AssertionError(f"{command[0]} still asks after {answer}")
        if not poll(60, closed, interval=0.5):
            raise AssertionError(f"{command[0]} did not end on its last page")
        return process.returncode
    finally:
        end_process(process)


# The date that installed files are given here: 2001.
OLD_DATE = 978307200


def date_installed_files():
    """Each installed file dated OLD_DATE: an install installs the same bytes again, and a
    file it writes over takes the installer's date."""
    for top, _, names in os.walk(host_path(FOLDER)):
        for name in names:
            os.utime(os.path.join(top, name), (OLD_DATE, OLD_DATE))


def installed_dates():
    """The installed files still dated OLD_DATE, and those not."""
    dated = {True: [], False: []}
    for top, _, names in os.walk(host_path(FOLDER)):
        for name in names:
            dated[os.stat(os.path.join(top, name)).st_mtime == OLD_DATE].append(name)
    return dated


class Refused(unittest.TestCase):
    """Each refusal ends with status 2 and leaves the prefix as it was: no file, entry or
    shortcut removed, replaced or added. A program that runs meanwhile is started from the
    installed folder and its window waited for; it is ended once the command has."""

    maxDiff = None  # every change named

    def refused(self, case, running, run):
        """RUN()'s status, the program running meanwhile if RUNNING, checked as a refusal."""
        date_installed_files()
        before = snapshot()
        program = start_program(case.replace(" ", "-").replace(",", "")) if running else None
        try:
            status = run(program)
            ran_throughout = program is None or program.alive()
        finally:
            if program is not None:
                program.close()
            ended = wait_for_wine()
        changed = changes(before, snapshot())
        print(f"# {case}: status {status}, {len(changed)} changes", file=sys.stderr)
        self.assertTrue(ran_throughout, "the program still ran when the command ended")
        self.assertTrue(ended, "every process of the command ended within two minutes")
        self.assertEqual((status, changed), (2, []))

    def test_silently_ends_with_status_2_and_changes_nothing(self):
        for case, running, command in REFUSALS:
            with self.subTest(case):
                self.refused(case, running, lambda program: run_wine(*command).returncode)

    def test_asks_to_close_the_program_and_cancelled_changes_nothing(self):
        for case, command, keys in CANCELLED:
            with self.subTest(case):
                self.refused(case, True, lambda program: answer_the_question(command, keys, "Cancel", program))


class Retried(unittest.TestCase):
    """The install and then the uninstall, each asked to close the program and answered by
    closing it and Retry: each goes on and does its work. The install's last page starts
    the program it installed, which is then closed; after the uninstall the silent install
    puts the installation back."""

    @classmethod
    def setUpClass(cls):
        date_installed_files()
        program = start_program("install-retried")
        try:
            cls.install_status = answer_the_question((INSTALLER,), ("Return", "Return"), "Retry", program)
        finally:
            program.close()
        cls.started = poll(30, lambda: desktop.run("xdotool", "search", "--onlyvisible", "--name", f"^{NAME}$"))
        if cls.started:
            desktop.run("wmctrl", "-c", NAME)
        wait_for_wine()
        cls.dated = installed_dates()
        program = start_program("uninstall-retried")
        try:
            cls.uninstall_status = answer_the_question((UNINSTALLER,), ("Return",), "Retry", program)
        finally:
            program.close()
        wait_for_wine()
        cls.left = [path for path in (FOLDER, SHORTCUT) if os.path.exists(host_path(path))]
        cls.entry = reg_values(KEY)
        cls.reinstalled = run_wine(INSTALLER, "/S").returncode
        wait_for_wine()

    def test_install_goes_on_once_the_program_has_ended(self):
        self.assertEqual((self.install_status, self.dated[True]), (0, []), "the status, the files not written anew")
        self.assertTrue(self.started, "the finish page started the program")

    def test_uninstall_goes_on_once_the_program_has_ended(self):
        self.assertEqual((self.uninstall_status, self.left, self.entry), (0, [], None))

    def test_silent_install_puts_it_back(self):
        self.assertEqual(self.reinstalled, 0)


class SecondFolder(unittest.TestCase):
    """An install into another folder (/D=) takes the uninstall entry and the shortcut; the
    first folder's Uninstall.exe then removes that folder and nothing else."""

    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.install_status = run_wine(INSTALLER, "/S", "/D=" + OTHER_FOLDER).returncode
        wait_for_wine()
        cls.installed = snapshot()
        cls.files = {folder: digests(host_path(folder)) for folder in (FOLDER, OTHER_FOLDER)}
        cls.shortcut = read_shortcut(host_path(SHORTCUT))
        cls.uninstall_status = run_wine(UNINSTALLER, "/S").returncode
        wait_for_wine()
        cls.uninstalled = snapshot()

    def test_install_takes_the_entry_and_the_shortcut(self):
        self.assertEqual(self.install_status, 0)
        self.assertEqual(self.files[OTHER_FOLDER], self.files[FOLDER], "the same files")
        self.assertEqual(self.installed["entry"].get("InstallLocation"), ("REG_SZ", OTHER_FOLDER))
        self.assertEqual(self.shortcut["target"], OTHER_FOLDER + r"\tembrel.exe")

    def test_first_folders_uninstall_removes_that_folder_alone(self):
        self.assertEqual(self.uninstall_status, 0)
        expected = dict(self.installed, files={path: digest for path, digest in self.installed["files"].items()
                                               if path != FOLDER and not path.startswith(FOLDER + "\\")})
        changed = [line for line in changes(expected, self.uninstalled)
                   if not (line.startswith("new: ") and UNINSTALLER_COPY.match(line[len("new: "):]))]
        self.assertEqual(changed, [])


class Uninstalled(unittest.TestCase):
    """What the silent uninstall of the installation the entry names left, started as a
    package manager starts it (the entry's QuietUninstallString): it ends once its work is
    done, with its status; a copy of it in the user's temporary folder then deletes
    Uninstall.exe and the folder, and is waited for here."""

    @classmethod
    def setUpClass(cls):
        values = reg_values(KEY) or {}
        command = values.get("QuietUninstallString", ("", f'"{UNINSTALLER}" /S'))[1]
        found = re.match(r'^"([^"]+)" (.*)$', command)
        started = time.monotonic()
        cls.status = run_wine(found.group(1), *found.group(2).split()).returncode
        wait_for_wine()
        print(f"# silent uninstall: status {cls.status}, {time.monotonic() - started:.1f} s", file=sys.stderr)

    def test_ended_with_status_0(self):
        self.assertEqual(self.status, 0)

    def test_leaves_no_file_of_its_own(self):
        for folder in (FOLDER, OTHER_FOLDER):
            self.assertFalse(os.path.exists(host_path(folder)), f"{folder} is gone")
        self.assertFalse(os.path.exists(host_path(SHORTCUT)), f"{SHORTCUT} is gone")
        left = sorted(path for path in prefix_files() - before["files"]
                      if path not in SHARED_FOLDERS and not UNINSTALLER_COPY.match(path))
        self.assertEqual(left, [])

    def test_leaves_no_registry_key_of_its_own(self):
        self.assertIsNone(reg_values(KEY), f"{KEY} is gone")
        left = sorted(key for key in registry_keys() - before["keys"] if key not in SHARED_KEYS)
        self.assertEqual(left, [])


def load_tests(loader, tests, pattern):
    """In the order a user meets them: the installer, the install, the refusals, an
    uninstall that waited for the program, a second folder, the uninstall."""
    return unittest.TestSuite(loader.loadTestsFromTestCase(case)
                              for case in (Installer, Installed, Refused, Retried, SecondFolder, Uninstalled))


if __name__ == "__main__":
    unittest.main(verbosity=2)
