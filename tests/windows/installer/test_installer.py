#!/usr/bin/python3
"""The Windows installer as it ships, under Wine, in a prefix made for this run alone: the
installer itself, then what a silent install leaves (the program's folder, its Start-menu
shortcut, its uninstall entry), then what the silent uninstall leaves: nothing of its own.

    test_installer.py      TEMBREL_INSTALLER=SETUP.EXE, TEMBREL_ZIP=ZIP (the same files),
                           TEMBREL_VERSION=VERSION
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

INSTALLER = os.environ.get("TEMBREL_INSTALLER", "")
ZIP = os.environ.get("TEMBREL_ZIP", "")
VERSION = os.environ.get("TEMBREL_VERSION", "")
WINE64 = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"

NAME = "Integer versus Variant Tembrel"
USER = pwd.getpwuid(os.getuid()).pw_name  # Wine names the user's folder after the Unix user
FOLDER = rf"C:\users\{USER}\AppData\Local\Programs\{NAME}"
PROGRAM = FOLDER + r"\tembrel.exe"
UNINSTALLER = FOLDER + r"\Uninstall.exe"
SHORTCUT = rf"C:\users\{USER}\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\{NAME}.lnk"
KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\tembrel"
# Where a per-machine installer, or a 32-bit one, would have put its entry.
OTHER_KEYS = (r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\tembrel",
              r"HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\tembrel",
              r"HKCU\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\tembrel")

# What the uninstall may leave of what the install made: Windows' own shared places, which
# other programs use too (the user's programs folder, the user's list of uninstall entries),
# and NSIS's copy of the uninstaller in the user's temporary folder, which it has Windows
# delete at the next start.
SHARED_FOLDERS = (rf"C:\users\{USER}\AppData\Local\Programs",)
UNINSTALLER_COPY = re.compile(rf"C:\\users\\{re.escape(USER)}\\Temp\\~nsu[0-9A-Z]*\.tmp(\\Un\.exe)?$")
SHARED_KEYS = (r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall",)

work = None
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
    registry out."""
    subprocess.run([WINESERVER, "-w"], env=wine, timeout=120)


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
    global work
    for name, path in (("TEMBREL_INSTALLER", INSTALLER), ("TEMBREL_ZIP", ZIP)):
        if not os.path.isfile(path):
            raise AssertionError(f"{name}={path!r}: no such file")
    work = tempfile.TemporaryDirectory(prefix="tembrel-installer-")
    # No display: the silent install and uninstall open no window. Wine stays quiet but for
    # a DLL it cannot load, and offers to install neither .NET nor its HTML engine.
    wine.update({k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")})
    wine.update(WINEPREFIX=os.path.join(work.name, "prefix"), WINEDEBUG="-all,err+module",
                WINEDLLOVERRIDES="mscoree,mshtml=")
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
    if work is not None:
        work.cleanup()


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


class Uninstalled(unittest.TestCase):
    """What the silent uninstall left, started as a package manager starts it (the entry's
    QuietUninstallString) and waited for: it returns at once and goes on in a copy of itself."""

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
        self.assertFalse(os.path.exists(host_path(FOLDER)), f"{FOLDER} is gone")
        self.assertFalse(os.path.exists(host_path(SHORTCUT)), f"{SHORTCUT} is gone")
        left = sorted(path for path in prefix_files() - before["files"]
                      if path not in SHARED_FOLDERS and not UNINSTALLER_COPY.match(path))
        self.assertEqual(left, [])

    def test_leaves_no_registry_key_of_its_own(self):
        self.assertIsNone(reg_values(KEY), f"{KEY} is gone")
        left = sorted(key for key in registry_keys() - before["keys"] if key not in SHARED_KEYS)
        self.assertEqual(left, [])


def load_tests(loader, tests, pattern):
    """In the order a user meets them: the installer, the install, the uninstall."""
    return unittest.TestSuite(loader.loadTestsFromTestCase(case) for case in (Installer, Installed, Uninstalled))


if __name__ == "__main__":
    unittest.main(verbosity=2)
