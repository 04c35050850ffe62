#!/usr/bin/python3
"""The resources of the Windows programs as built, read with wrestool and icotool (Debian's
icoutils): the icon group holds the images of app/icon/tembrel.ico, one for each size
Windows shows, the version resource names the program and holds the project's version, and
the application manifest declares Windows 10 and 11, Qt's DPI awareness and no elevation.
With --installer (the build that makes one), the same version resource in the installer and
its Uninstall.exe, their pages' footer (the program's name), and the Finish page's picture
among the installer's files.

    check-resources.py VERSION ICO PROGRAM.exe... [--installer SETUP.exe UNINSTALL.exe PICTURE.bmp]
"""
import lzma
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

# What each program's version resource says of it, by its file name.
DESCRIPTIONS = {
    "tembrel.exe": "Integer versus Variant Tembrel",
    "tembrel-bench.exe": "Integer versus Variant Tembrel: the workloads without the window",
}
PRODUCT = {
    "ProductName": "Integer versus Variant Tembrel",
    "CompanyName": "The Tembrel developers",
    "LegalCopyright": "Copyright (c) 2026 The Tembrel developers",
}
# The installer's and Uninstall.exe's descriptions, and their files' names.
INSTALLER_DESCRIPTIONS = {"setup": "Integer versus Variant Tembrel Setup",
                          "uninstaller": "Integer versus Variant Tembrel Uninstall"}
# Explorer's, the taskbar's and Start's sizes at 100 to 200 % scaling, each drawn for itself.
ICON_SIZES = {16, 24, 32, 48, 256}
WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
ICON, VERSION, MANIFEST = 3, 16, 24
ICON_GROUP = 14

version = ""
ico = b""
programs = []
installers = {}  # "setup" and "uninstaller": their files
finish_picture = b""


def resources(program):
    """{(type, name): size} as `wrestool -l` lists them; names as wrestool prints them."""
    listed = subprocess.run(["wrestool", "-l", program], capture_output=True, text=True)
    found = {}
    for line in listed.stdout.splitlines():
        fields = re.match(r"--type=(\d+) --name=(\S+) .*size=(\d+)\]", line)
        if fields:
            found[(int(fields[1]), fields[2].strip("'"))] = int(fields[3])
    return found


def extract(program, kind, name):
    data = subprocess.run(["wrestool", "-x", "--raw", f"--type={kind}", f"--name={name}", program],
                          capture_output=True, check=True).stdout
    if not data:
        raise AssertionError(f"{os.path.basename(program)} has no resource of type {kind} named {name}")
    return data


def ico_images(data):
    """The images of an .ico file: (width, height, colours, planes, bits, bytes) each."""
    _, _, count = struct.unpack_from("<HHH", data)
    images = []
    for i in range(count):
        w, h, colours, _, planes, bits, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        images.append((w, h, colours, planes, bits, data[offset:offset + size]))
    return images


def version_nodes(data, offset=0):
    """A VS_VERSIONINFO tree from OFFSET: (key, value bytes, children), and where it ends."""
    length, value_length, text = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_end = data.index(b"\0\0", offset + 6)
    while (key_end - offset - 6) % 2:  # the key is UTF-16: its terminator on an even byte
        key_end = data.index(b"\0\0", key_end + 1)
    key = data[offset + 6:key_end].decode("utf-16-le")
    position = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if text else value_length
    value = data[position:position + value_size]
    position = (position + value_size + 3) & ~3
    children = []
    while position < end:
        child, position = version_nodes(data, position)
        children.append(child)
    return (key, value, children), (end + 3) & ~3


def version_strings(data):
    (key, fixed, children), _ = version_nodes(data)
    strings = {}
    for name, _, tables in children:
        if name == "StringFileInfo":
            for _, _, entries in tables:
                strings.update({k: v.decode("utf-16-le").rstrip("\0") for k, v, _ in entries})
    return key, fixed, strings


def four_numbers():
    numbers = [int(part) for part in version.split(".")] + [0, 0, 0]
    return numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3]


def fixed_versions(fixed):
    """The file's and the product's version numbers of a VS_FIXEDFILEINFO, and its signature."""
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    return signature, (file_ms, file_ls), (product_ms, product_ls)


def icon_sizes(program):
    """The sizes of the program's icon group as icotool lists the .ico wrestool makes of it."""
    with tempfile.NamedTemporaryFile(suffix=".ico") as group:  # icotool seeks in a PNG image's file
        subprocess.run(["wrestool", "-x", "--type=14", "--name=IDI_ICON1", "-o", group.name, program], check=True)
        listed = subprocess.run(["icotool", "-l", group.name], capture_output=True, check=True).stdout
    return {int(width) for width in re.findall(rb"--width=(\d+)", listed)}


def nsis_contents(installer):
    """An NSIS installer's script header as text (its strings are UTF-16) and the files it
    carries, all in one stream that the script's solid LZMA compression hides from `strings`:
    after the first header's "NullsoftInst", five bytes of LZMA properties, then the stream,
    whose first four bytes give the header's size."""
    with open(installer, "rb") as f:
        data = f.read()
    first = data.index(b"NullsoftInst") - 8
    start = first + 28
    lzma_filter = lzma._decode_filter_properties(lzma.FILTER_LZMA1, data[start:start + 5])
    stream = lzma.LZMADecompressor(lzma.FORMAT_RAW, filters=[lzma_filter]).decompress(data[start + 5:])
    size = struct.unpack_from("<I", stream)[0] & 0x7FFFFFFF
    return stream[4:4 + size].decode("utf-16-le", "replace"), stream


class Resources(unittest.TestCase):
    def test_each_program_has_an_icon_a_version_and_a_manifest(self):
        for program in programs:
            with self.subTest(os.path.basename(program)):
                kinds = {kind for kind, _ in resources(program)}
                self.assertLessEqual({ICON, ICON_GROUP, VERSION, MANIFEST}, kinds,
                                     "icons, an icon group, a version and a manifest")

    def test_icon_group_holds_the_images_of_the_programs_ico(self):
        expected = ico_images(ico)
        for program in programs:
            with self.subTest(os.path.basename(program)):
                listed = resources(program)
                self.assertIn((ICON_GROUP, "IDI_ICON1"), listed, "the group Qt's window class loads")
                group = extract(program, ICON_GROUP, "IDI_ICON1")
                _, _, count = struct.unpack_from("<HHH", group)
                images = []
                for i in range(count):
                    w, h, colours, _, planes, bits, size, name = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
                    images.append((w, h, colours, planes, bits, extract(program, ICON, name)))
                self.assertEqual([image[:5] for image in images], [image[:5] for image in expected])
                self.assertEqual(images, expected, "the images' bytes")

    def test_icon_has_an_image_for_each_size_windows_shows(self):
        for program in programs:
            with self.subTest(os.path.basename(program)):
                self.assertEqual(icon_sizes(program), ICON_SIZES)

    def test_version_names_the_program_and_holds_the_projects_version(self):
        for program in programs:
            name = os.path.basename(program)
            with self.subTest(name):
                key, fixed, strings = version_strings(extract(program, VERSION, 1))
                self.assertEqual(key, "VS_VERSION_INFO")
                self.assertEqual(fixed_versions(fixed), (0xFEEF04BD, four_numbers(), four_numbers()))
                self.assertEqual(strings, dict(PRODUCT, FileDescription=DESCRIPTIONS[name], FileVersion=version,
                                               ProductVersion=version, InternalName=name[:-len(".exe")],
                                               OriginalFilename=name))

    def test_manifest_declares_windows_10_and_11_and_qts_dpi_awareness(self):
        for program in programs:
            with self.subTest(os.path.basename(program)):
                root = ElementTree.fromstring(extract(program, MANIFEST, 1))
                found = {element.tag.split("}")[1]: element for element in root.iter()}
                self.assertEqual([entry.get("Id") for entry in root.iter("{urn:schemas-microsoft-com:compatibility.v1}"
                                                                   "supportedOS")], [WINDOWS_10_AND_11])
                self.assertEqual(found["dpiAwareness"].text, "PerMonitorV2")
                self.assertEqual(found["dpiAware"].text, "true/pm")
                self.assertEqual(found["requestedExecutionLevel"].get("level"), "asInvoker")


class Installer(unittest.TestCase):
    def test_installer_and_uninstaller_carry_the_programs_version_resource(self):
        for role, program in installers.items():
            with self.subTest(role):
                if (VERSION, "1") not in resources(program):
                    self.fail(f"{os.path.basename(program)} has no version resource")
                key, fixed, strings = version_strings(extract(program, VERSION, 1))
                self.assertEqual(key, "VS_VERSION_INFO")
                self.assertEqual(fixed_versions(fixed), (0xFEEF04BD, four_numbers(), four_numbers()))
                self.assertEqual(strings, dict(PRODUCT, FileDescription=INSTALLER_DESCRIPTIONS[role],
                                               FileVersion=version, ProductVersion=version,
                                               OriginalFilename=os.path.basename(program)))

    def test_pages_footer_names_the_program_not_the_installer_system(self):
        for role, program in installers.items():
            with self.subTest(role):
                text, _ = nsis_contents(program)
                self.assertIn(PRODUCT["ProductName"], text)
                self.assertFalse("Nullsoft Install System" in text, "a footer naming the installer system")

    def test_finish_page_shows_the_programs_picture(self):
        _, carried = nsis_contents(installers["setup"])
        self.assertTrue(finish_picture in carried, "packaging/windows/finish-page.bmp among the installer's files")


if __name__ == "__main__":
    arguments = sys.argv[1:]
    if "--installer" in arguments:
        at = arguments.index("--installer")
        installers = dict(zip(INSTALLER_DESCRIPTIONS, arguments[at + 1:at + 3]))
        picture_file = arguments[at + 3:at + 4]
        del arguments[at:at + 4]
        if len(installers) != 2 or not picture_file:
            sys.exit(__doc__)
        with open(picture_file[0], "rb") as f:
            finish_picture = f.read()
    if len(arguments) < 3:
        sys.exit(__doc__)
    version, icon_file, programs = arguments[0], arguments[1], arguments[2:]
    with open(icon_file, "rb") as f:
        ico = f.read()
    if not installers:
        # A build that makes no installer (the 32-bit one): its checks do not apply.
        del Installer
    unittest.main(argv=sys.argv[:1], verbosity=2)
