#!/usr/bin/python3
"""What a screen reader reads of the program's text boxes, over AT-SPI.

    boxes.py PID

Prints one line per text box of the process PID that is showing on screen:
NAME<TAB>TEXT<TAB>STATES, where STATES are the box's AT-SPI states, lower case and
comma-separated ("editable", "focusable", "read-only", ...). Exits 1 when the process
has no application on the accessibility bus.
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
        print(f"{box.name}\t{text.getText(0, text.characterCount)}\t{','.join(names)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
