#!/usr/bin/python3
"""The resources of the Windows programs as built, read with wrestool (Debian's icoutils):
the icon group holds the images of app/icon/tembrel.ico, the version resource names the
program and holds the project's version, and the application manifest declares Windows 10
and 11, Qt's DPI awareness and no elevation.

    check-resources.py VERSION ICO PROGRAM.exe...
"""
import os
import re
import struct
import subprocess
import sys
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
WINDOWS_10_AND_11 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
ICON, VERSION, MANIFEST = 3, 16, 24
ICON_GROUP = 14

version = ""
ico = b""
programs = []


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

    def test_version_names_the_program_and_holds_the_projects_version(self):
        numbers = [int(part) for part in version.split(".")] + [0, 0, 0]
        for program in programs:
            name = os.path.basename(program)
            with self.subTest(name):
                key, fixed, strings = version_strings(extract(program, VERSION, 1))
                self.assertEqual(key, "VS_VERSION_INFO")
                signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
                self.assertEqual(signature, 0xFEEF04BD)
                four = (numbers[0] << 16 | numbers[1], numbers[2] << 16 | numbers[3])
                self.assertEqual(((file_ms, file_ls), (product_ms, product_ls)), (four, four))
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


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    version, icon_file, programs = sys.argv[1], sys.argv[2], sys.argv[3:]
    with open(icon_file, "rb") as f:
        ico = f.read()
    unittest.main(argv=sys.argv[:1], verbosity=2)
