#!/usr/bin/python3
# Reads a program's window over AT-SPI the way a screen reader follows a window: it
# listens to the text, focus and state changes of the program's objects and, at each, asks
# for the object's name, role, states and whole text, as Orca does before it speaks.
#
#   atspi-reader.py PROGRAM COUNTS_FILE
#
# Prints "listening" once its listeners are registered; on SIGTERM it writes to
# COUNTS_FILE how many events it handled and how many texts it read, and ends.
import signal
import sys

import pyatspi
from gi.repository import GLib

EVENTS = ("object:text-changed", "object:state-changed", "object:property-change:accessible-name",
          "focus:", "object:children-changed", "window:activate")

events = 0
texts = 0
failures = 0


def read_object(event):
    global events, texts, failures
    if event.type.endswith(":defunct"):
        return  # the program has ended: nothing left to read
    source = event.source
    try:
        application = source.getApplication()
        if application is None or application.name != sys.argv[1]:
            return
        events += 1
        source.name
        source.getRole()
        source.getState()
        text = source.queryText()
        text.getText(0, -1)
        texts += 1
    except NotImplementedError:
        pass  # an object without text, a button
    except Exception as error:
        failures += 1
        print(f"{event.type}: {error}", file=sys.stderr, flush=True)


def stop(*_):
    with open(sys.argv[2], "w") as counts:
        counts.write(f"events {events}\ntexts {texts}\nfailures {failures}\n")
    pyatspi.Registry.stop()
    return GLib.SOURCE_REMOVE


def main():
    if len(sys.argv) != 3:
        print("usage: atspi-reader.py PROGRAM COUNTS_FILE", file=sys.stderr)
        return 2
    pyatspi.Registry.registerEventListener(read_object, *EVENTS)
    GLib.unix_signal_add(GLib.PRIORITY_HIGH, signal.SIGTERM, stop)
    print("listening", flush=True)
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
