#!/usr/bin/python3
"""What a screen reader reads of the program's text boxes, over AT-SPI.

    boxes.py PID

Prints one line per text box of the process PID that is showing on screen:
NAME<TAB>TEXT<TAB>STATES<TAB>INTERFACES<TAB>SELECTED<TAB>SPOKEN, where STATES are the box's
AT-SPI states, lower case and comma-separated ("editable", "focusable", "read-only", ...),
INTERFACES the AT-SPI interfaces it offers, comma-separated ("Accessible", "Text", ...),
SELECTED the text of its selection and SPOKEN its text as Orca takes it to speak it: from
the start of its first run of text attributes to the end of its last. Orca says the two of
a box that the focus enters ("SPOKEN selected"). Exits 1 when the process has no
application on the accessibility bus.
"""
import sys

import pyatspi

TEXT_ROLES = {pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY}


def text_boxes(node):
    for child in node:
        if child is None:
            continue
        if child.getRole() in TEXT_ROLES:
            yield child
        else:
            yield from text_boxes(child)


def spoken(text):
    offset, first, last = 0, None, 0
    while offset < text.characterCount:
        _, start, end = text.getAttributeRun(offset)
        if first is None:
            first = max(start, offset)
        last = end
        offset = max(end, offset + 1)
    return text.getText(first or 0, last)


def main():
    pid = int(sys.argv[1])
    desktop = pyatspi.Registry.getDesktop(0)
    apps = [app for app in desktop if app is not None and app.get_process_id() == pid]
    if not apps:
        print(f"no application of process {pid} on the accessibility bus", file=sys.stderr)
        return 1
    for box in text_boxes(apps[0]):
        states = box.getState()
        if not states.contains(pyatspi.STATE_SHOWING):
            continue
        names = sorted(pyatspi.stateToString(s).lower().replace(" ", "-") for s in states.getStates())
        text = box.queryText()
        selected = "".join(text.getText(*text.getSelection(i)) for i in range(text.getNSelections()))
        interfaces = ",".join(sorted(box.get_interfaces()))
        print(f"{box.name}\t{text.getText(0, text.characterCount)}\t{','.join(names)}\t{interfaces}\t{selected}\t{spoken(text)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
