#!/usr/bin/python3
"""Asks one thing of the program over AT-SPI, as an assistive technology may.

    reader.py PID describe NAME     prints the description of the push button NAME
    reader.py PID write NAME TEXT   asks the text box NAME to take TEXT as its text, over
                                    the EditableText interface whether or not the box
                                    offers it; prints what the call answered

Exits 1 when the process has no application on the accessibility bus or has no such
object showing.
"""
import sys

import pyatspi
from gi.repository import Atspi, GLib

ROLES = {"describe": {pyatspi.ROLE_PUSH_BUTTON}, "write": {pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY}}


def find(node, name, roles):
    for child in node:
        if child is None:
            continue
        if child.name == name and child.getRole() in roles and child.getState().contains(pyatspi.STATE_SHOWING):
            return child
        found = find(child, name, roles)
        if found is not None:
            return found
    return None


def main():
    pid, command, name = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    desktop = pyatspi.Registry.getDesktop(0)
    apps = [app for app in desktop if app is not None and app.get_process_id() == pid]
    if not apps:
        print(f"no application of process {pid} on the accessibility bus", file=sys.stderr)
        return 1
    target = find(apps[0], name, ROLES[command])
    if target is None:
        print(f"no {command} target named {name!r} showing", file=sys.stderr)
        return 1
    if command == "describe":
        print(target.description)
        return 0
    try:
        print("accepted" if Atspi.EditableText.set_text_contents(target, sys.argv[4]) else "refused")
    except GLib.Error as error:
        print(f"failed: {error.message}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
