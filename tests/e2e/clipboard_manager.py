#!/usr/bin/python3
"""A clipboard manager as the freedesktop convention describes one, for the end-to-end
tests: it owns CLIPBOARD_MANAGER; when the clipboard's owner asks it to convert that to
SAVE_TARGETS, it fetches the clipboard's targets from the owner and then their data in one
MULTIPLE request (as GNOME's manager does), takes the clipboard over and answers the owner;
from then on it serves the saved data to whoever pastes. It serves on the display in
DISPLAY until it is ended, prints "ready" once it owns CLIPBOARD_MANAGER, and logs each
step on standard output, each target it saved with its bytes in hexadecimal. With
--never-answer it takes the owner's request and never answers it, as a manager that hangs.

    clipboard_manager.py [--never-answer]
"""
import sys

from Xlib import X, Xatom, display
from Xlib.protocol import event

# The data the manager keeps: the targets of text, when the owner offers them.
TEXT_TARGETS = ("UTF8_STRING", "text/plain;charset=utf-8", "STRING")


def say(*words):
    print(*words, flush=True)


class Manager:
    def __init__(self, never_answer):
        self.never_answer = never_answer
        self.display = display.Display()
        self.window = self.display.screen().root.create_window(
            0, 0, 1, 1, 0, X.CopyFromParent, X.InputOnly, X.CopyFromParent, event_mask=X.PropertyChangeMask)
        self.saved = {}  # target atom: (type atom, format, data)
        self.waiting = []  # events that came while an answer was awaited

    def atom(self, name):
        return self.display.intern_atom(name)

    def name(self, atom):
        return self.display.get_atom_name(atom) if atom else "None"

    def next_event(self):
        return self.waiting.pop(0) if self.waiting else self.display.next_event()

    def wait_for(self, kind, matches):
        while True:
            got = self.display.next_event()
            if got.type == kind and matches(got):
                return got
            self.waiting.append(got)

    def server_time(self):
        self.window.change_property(self.atom("MANAGER_TIME"), Xatom.STRING, 8, b"", mode=X.PropModeAppend)
        return self.wait_for(X.PropertyNotify, lambda e: e.window == self.window).time

    def take(self, selection, time):
        self.window.set_selection_owner(self.atom(selection), time)
        return self.display.get_selection_owner(self.atom(selection)) == self.window

    def fetch(self, target, property_name, time):
        """Converts CLIPBOARD to TARGET into our PROPERTY_NAME; the property's value, or None."""
        prop = self.atom(property_name)
        self.window.convert_selection(self.atom("CLIPBOARD"), target, prop, time)
        notify = self.wait_for(X.SelectionNotify, lambda e: e.requestor == self.window)
        if notify.property == X.NONE:
            return None
        return self.window.get_full_property(prop, X.AnyPropertyType)

    def save(self, time):
        targets = self.fetch(self.atom("TARGETS"), "MANAGER_TARGETS", time)
        if targets is None:
            return False
        offered = [self.name(a) for a in targets.value]
        say("targets:", " ".join(offered))
        wanted = [self.atom(t) for t in TEXT_TARGETS if t in offered]
        pairs = []
        for index, target in enumerate(wanted):
            pairs += [target, self.atom(f"MANAGER_DATA_{index}")]
        self.window.change_property(self.atom("MANAGER_MULTIPLE"), self.atom("ATOM_PAIR"), 32, pairs)
        answered = self.fetch(self.atom("MULTIPLE"), "MANAGER_MULTIPLE", time)
        if answered is None:
            return False
        answered = list(answered.value)
        for index in range(0, len(answered) - 1, 2):
            if answered[index + 1] == X.NONE:
                continue
            data = self.window.get_full_property(answered[index + 1], X.AnyPropertyType)
            if data is not None:
                self.saved[answered[index]] = (data.property_type, data.format, data.value)
                say("saved", self.name(answered[index]), len(data.value), "bytes:", bytes(data.value).hex())
        return bool(self.saved)

    def answer(self, request, property_atom):
        notify = event.SelectionNotify(time=request.time, requestor=request.requestor, selection=request.selection,
                                       target=request.target, property=property_atom)
        request.requestor.send_event(notify)
        self.display.flush()

    def serve(self, request):
        prop = request.property or request.target
        if request.selection == self.atom("CLIPBOARD_MANAGER") and request.target == self.atom("SAVE_TARGETS"):
            say("asked to save the clipboard")
            if self.never_answer:
                return
            saved = self.save(request.time) and self.take("CLIPBOARD", request.time)
            say("clipboard taken over" if saved else "nothing saved")
            self.answer(request, prop if saved else X.NONE)
        elif request.selection == self.atom("CLIPBOARD") and self.saved:
            if request.target == self.atom("TARGETS"):
                request.requestor.change_property(prop, Xatom.ATOM, 32, [self.atom("TARGETS")] + list(self.saved))
                self.answer(request, prop)
            elif request.target in self.saved:
                kind, size, data = self.saved[request.target]
                request.requestor.change_property(prop, kind, size, data)
                self.answer(request, prop)
            else:
                self.answer(request, X.NONE)
        else:
            self.answer(request, X.NONE)

    def run(self):
        if not self.take("CLIPBOARD_MANAGER", self.server_time()):
            sys.exit("another client owns CLIPBOARD_MANAGER")
        say("ready")
        while True:
            got = self.next_event()
            if got.type == X.SelectionRequest:
                self.serve(got)
            elif got.type == X.SelectionClear and got.atom == self.atom("CLIPBOARD"):
                self.saved = {}
                say("the clipboard has a new owner")


if __name__ == "__main__":
    if sys.argv[1:] not in ([], ["--never-answer"]):
        sys.exit("usage: clipboard_manager.py [--never-answer]")
    Manager(never_answer=sys.argv[1:] == ["--never-answer"]).run()
