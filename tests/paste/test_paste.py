#!/usr/bin/python3
"""The window's copy pasted into LibreOffice Calc in German, French and US English: the
program writes its copy (writecopy.cpp: one Run ALL 3, then Ctrl+C) in each language, and
LibreOffice, headless in the same language, imports its text (tab-separated, as Calc's
paste of text splits it) and its HTML table, each into a flat spreadsheet file whose cells
say what they hold. Each figure must be a number of the value copied, each of the
machine's facts that is not a whole number (the versions among them) a text.

    test_paste.py WRITECOPY OUTDIR      (LOCPATH: the tests' own locales)
"""
import os
import shutil
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

WRITECOPY, OUT = sys.argv[1:3] if len(sys.argv) >= 3 else (None, None)

# Each language, and the decimal separator with which its spreadsheet reads a number.
LANGUAGES = {"de_DE.UTF-8": ",", "fr_FR.UTF-8": ",", "en_US.UTF-8": "."}
# Calc's filters: text in UTF-8 (76), split at tabs (9), quoted with '"' (34), from line 1.
IMPORTS = {"txt": "Text - txt - csv (StarCalc):9,34,76,1", "html": "HTML (StarCalc)"}
# The columns of figures, by the heading of their block.
FIGURES = {"Run": ("Run", "Microseconds"),
           "Runs": ("Runs", "Fastest us", "Median us", "Slowest us", "Median × Long Integer")}
TABLE = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
OFFICE = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"
TEXT = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"


def cells_of(fods):
    """The rows of a flat spreadsheet that hold anything, each a list of (type, value, text)
    per cell: type "float", "string", "date", "time"... or None for an empty cell."""
    rows = []
    for row in ET.parse(fods).getroot().iter(TABLE + "table-row"):
        cells = []
        for cell in row:
            if cell.tag not in (TABLE + "table-cell", TABLE + "covered-table-cell"):
                continue
            text = "\n".join("".join(p.itertext()) for p in cell.iter(TEXT + "p"))
            kind = cell.get(OFFICE + "value-type")
            cells += [(kind, cell.get(OFFICE + "value"), text)] * int(cell.get(TABLE + "number-columns-repeated", "1"))
        while cells and cells[-1][0] is None:
            cells.pop()
        if cells:
            rows += [cells] * int(row.get(TABLE + "number-rows-repeated", "1"))
    return rows


def in_language(language):
    return dict(os.environ, LC_ALL=language, LANG=language, LANGUAGE="")


class PastedInEachLanguage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not shutil.which("soffice"):
            raise AssertionError("no soffice: apt-get install -y --no-install-recommends libreoffice-calc-nogui")
        shutil.rmtree(OUT, ignore_errors=True)
        os.makedirs(OUT)

    def imported(self, language, kind):
        """The program's copy in `language`, as text rows, and LibreOffice's import of it."""
        folder = os.path.join(OUT, language)
        os.makedirs(folder, exist_ok=True)
        copy = os.path.join(folder, "copy")
        if not os.path.exists(copy + ".txt"):
            subprocess.run([WRITECOPY, copy], env=dict(in_language(language), QT_QPA_PLATFORM="offscreen"),
                           timeout=120)
        self.assertTrue(os.path.exists(f"{copy}.{kind}"), f"the program's copy holds {kind}")
        with open(copy + "." + kind.replace("html", "txt"), encoding="utf-8") as text:
            rows = [line.split("\t") for line in text.read().splitlines()]
        # A profile of its own per language: Calc takes its language from the first start's.
        profile = "file://" + os.path.join(folder, "profile")
        subprocess.run(["soffice", f"-env:UserInstallation={profile}", "--headless", f"--infilter={IMPORTS[kind]}",
                        "--convert-to", "fods", "--outdir", os.path.join(folder, kind), f"{copy}.{kind}"],
                       env=in_language(language), check=True, timeout=240, stdout=subprocess.DEVNULL)
        return [row for row in rows if any(row)], cells_of(os.path.join(folder, kind, "copy.fods"))

    def test_each_figure_a_number_each_fact_a_text(self):
        for language, separator in LANGUAGES.items():
            for kind in IMPORTS:
                with self.subTest(language=language, pasted=kind):
                    copied, pasted = self.imported(language, kind)
                    self.assertEqual([row[0] for row in copied], [cells[0][2] for cells in pasted],
                                     "the same rows, by their first cells")
                    facts, figures, checked = {}, None, 0
                    for row, cells in zip(copied, pasted):
                        # Cell by cell in the copy's columns: the same cells filled, the texts as copied.
                        self.assertEqual([bool(cell) for cell in row][:len(cells)],
                                         [kind is not None for kind, _, _ in cells], row)
                        for cell, (kind, _, shown) in zip(row, cells):
                            if kind == "string":
                                self.assertEqual(shown, cell)
                        if row[0] == "Test":  # the heading of the runs or of the summary
                            figures = [row.index(heading) for heading in FIGURES[row[1]]]
                        elif figures is None:  # a fact of the program or the machine
                            facts[row[0]] = cells[1]
                            if row[0] != "Copied":  # a time, which may be read as one
                                wanted = "float" if row[1].isdigit() else "string"
                                self.assertEqual(cells[1][0], wanted, f"{row[0]}: {row[1]!r} read as {cells[1]}")
                        elif len(row) > 1:  # not a sentence
                            for column in figures:
                                self.assertEqual(cells[column][0], "float", f"{row[0]}, {column}: {cells[column]}")
                                self.assertEqual(float(cells[column][1]), float(row[column].replace(separator, ".")))
                                checked += 1
                    self.assertEqual(facts["Program"][0], "string")
                    self.assertEqual(facts["Toolkit"][0], "string")
                    # Per test a run of two figures and a summary of five.
                    self.assertEqual(checked, 3 * (2 + 5), "figures checked")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
