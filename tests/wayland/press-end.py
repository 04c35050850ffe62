#!/usr/bin/python3
"""Presses the End button of the window of process PID over AT-SPI.

    press-end.py PID

Exits 0 once the window, captioned "Integer versus Variant Tembrel", shows and its End
button has been pressed; 1 while there is no such window yet.
"""
import sys

import pyatspi


def find(node, role, name):
    for child in node:
        if child is None:
            continue
        if child.getRole() == role and child.name.replace("&", "") == name:
            return child
        found = find(child, role, name)
        if found is not None:
            return found
    return None


def main():
    pid = int(sys.argv[1])
    apps = [app for app in pyatspi.Registry.getDesktop(0) if app is not None and app.get_process_id() == pid]
    if not apps:
        print(f"no application of process {pid} on the accessibility bus", file=sys.stderr)
        return 1
    window = next((w for w in apps[0] if w is not None and w.name == "Integer versus Variant Tembrel"), None)
    if window is None or not window.getState().contains(pyatspi.STATE_SHOWING):
        print("the window does not show yet", file=sys.stderr)
        return 1
    end = find(window, pyatspi.ROLE_PUSH_BUTTON, "End")
    if end is None:
        print("the window has no End button", file=sys.stderr)
        return 1
    end.queryAction().doAction(0)
    return 0


if __name__ == "__main__":
    sys.exit(main())
